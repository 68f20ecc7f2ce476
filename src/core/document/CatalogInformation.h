#pragma once
// The Catalog Information window without its widgets: the texts it shows for a catalog, what
// its OK checks, and what OK changes.

#include "core/catalog/Catalog.h"

#include <cstdint>
#include <string>

namespace dexorin {

struct TCatalogInformation {
    std::string Author;
    std::string Created; // date and time; the date alone at midnight; now for a catalog without one
    std::string Disks;   // counts with thousands separators, "0" for none
    std::string Folders;
    std::string Files;
    std::string TotalSize; // in the unit its size calls for; "0" for none
    bool Protected = false;
    std::string Password; // the stored password of a protected catalog, else empty
};
[[nodiscard]] TCatalogInformation DescribeCatalog(const TCatalog& catalog);

// The catalog's total size: gigabytes above 1,073,741,823 bytes, megabytes from 1,048,576,
// kilobytes from 1,024 and "n bytes" below (each unit shows the bare number at its threshold).
[[nodiscard]] std::string TotalSizeText(std::int64_t size);

// What the user typed before OK.
struct TCatalogInformationEdit {
    std::string Author;
    bool Protect = false;
    std::string Password;
    std::string Confirmation;
};

enum class TInformationCheck {
    Ok,
    InvalidPassword, // empty, or the confirmation differs: "Invalid password or password confirmation!"
    Refused,         // a password the catalog cannot store (too long, a line break): the reason is given
};
// Checks OK while the Protection page is shown (never in read-only mode): protection needs a
// non-empty password typed twice that the catalog can store whole; reason receives why not.
[[nodiscard]] TInformationCheck CheckCatalogInformation(const TCatalogInformationEdit& edit,
                                                        std::string* reason);

// OK with full access: the author, the protection and the password, and the catalog is modified.
// Read-only mode changes nothing. Call after CheckCatalogInformation gave Ok.
void ApplyCatalogInformation(TCatalog& catalog, const TCatalogInformationEdit& edit, bool readOnly);

} // namespace dexorin

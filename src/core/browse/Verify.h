#pragma once
// Verifying a medium against its catalog: a fresh scan of what a catalogued object names on its
// medium is compared with the catalogued object, without changing either. Objects are matched by
// their names on the medium, folder by folder; the entries of archives are not compared.

#include "core/catalog/FileObject.h"
#include "core/scan/ContentHash.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dexorin {

enum class TVerifyKind : std::uint8_t {
    Missing,    // catalogued, not on the medium
    New,        // on the medium, not catalogued
    Changed,    // a file whose size or date differ
    Corrupted,  // same size and date, different content hash (only where both have one)
    Unreadable, // the medium's folder or file could not be read
};

[[nodiscard]] std::string_view VerifyKindName(TVerifyKind kind); // "missing", "new", ...

struct TVerifyFinding {
    TVerifyKind Kind;
    std::string Path; // from the object's caption down, joined by '/' ("Music/Rock/a.mp3")
};

// What differs between catalogued and fresh (a scan of the same path), ordered by path.
[[nodiscard]] std::vector<TVerifyFinding> CompareWithMedium(const TFileObject& catalogued,
                                                            const TFileObject& fresh);

// The kind of the first content hash stored below object (object included), None when none is.
[[nodiscard]] THashKind HashKindBelow(const TFileObject& object);

} // namespace dexorin

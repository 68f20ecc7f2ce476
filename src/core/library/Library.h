#pragma once
// The library: the list of a user's catalogs, kept in "<data folder>/dexorin/library" (the data
// folder is $XDG_DATA_HOME, by default ~/.local/share), with one name index per catalog in
// "<cache folder>/dexorin/index/" ($XDG_CACHE_HOME, by default ~/.cache), named after the
// catalog's absolute path.
//
// The list is read without a lock (it is always replaced whole, in one rename); every change
// reads, changes and writes it under an exclusive lock on "library.lock" beside it, waiting for
// another program's change to end, so that two programs changing it lose nothing.
//
// A catalog whose file is missing (on a medium that is not mounted) stays listed as missing. An
// index is current while the catalog file is the one it was built from (device, inode, size and
// modification time); a stale or truncated index is rebuilt by an update, which reads only the
// indexes' headers, and a damaged one is never used to answer a search (the search that finds the
// damage removes it, and the next update rebuilds it). Catalogs of the ".zkp" kind are listed but not
// indexed: their names must never be written out in clear.

#include "core/library/CatalogIndex.h"
#include "core/util/Status.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dexorin {

struct TLibraryEntry {
    std::string Path;    // absolute
    std::string Caption; // of the catalog's root
    std::uint64_t Objects = 0;
    std::int64_t TotalSize = 0;   // bytes of the files on the media (not those inside archives)
    std::int64_t LastIndexed = 0; // seconds since 1970, 0 while never indexed
    bool Missing = false;
    friend bool operator==(const TLibraryEntry&, const TLibraryEntry&) = default;
};

[[nodiscard]] std::string LibraryFolder();   // "<data folder>/dexorin/"
[[nodiscard]] std::string IndexFolder();     // "<cache folder>/dexorin/index/"
[[nodiscard]] std::string LibraryFilePath(); // LibraryFolder() + "library"
// The absolute form of a catalog's path, as the library keys it.
[[nodiscard]] std::string LibraryPathOf(const std::string& catalogPath);
// Where the index of the catalog at catalogPath is kept.
[[nodiscard]] std::string IndexPathOf(const std::string& catalogPath);

// True for the catalog kinds that are listed but never indexed.
[[nodiscard]] bool IsUnindexedCatalog(const std::string& path);

// The entries of the library file (none when it does not exist yet).
Status ReadLibrary(std::vector<TLibraryEntry>& entries);

// Reads the list under the lock, lets change alter it and writes it back before unlocking.
Status ChangeLibrary(const std::function<Status(std::vector<TLibraryEntry>&)>& change);

// What an update did to one catalog.
enum class TRefresh { Current, Indexed, Missing, NotIndexed, Failed };
struct TRefreshNote {
    std::string Path;
    TRefresh What = TRefresh::Current;
    std::string Reason; // Failed: why
};

// Adds catalogs (indexing each) or, for those already listed, refreshes them.
Status AddToLibrary(const std::vector<std::string>& catalogs, std::vector<TRefreshNote>* notes = nullptr);
// Removes catalogs from the list and drops their indexes. Fails naming a path that is not listed.
Status RemoveFromLibrary(const std::vector<std::string>& catalogs);
// Re-indexes every listed catalog whose file changed and marks missing files.
Status UpdateLibrary(std::vector<TRefreshNote>* notes = nullptr);

// Brings entry and its index up to date with the catalog file: marks it missing, keeps a current
// index, or loads the catalog and writes its index.
TRefreshNote RefreshEntry(TLibraryEntry& entry);

// After the catalog at path was saved from the tree below root: writes its index from that tree
// when the catalog is listed, or, with join, lists it first.
Status IndexSavedCatalog(const std::string& path, const TFileObject& root, bool join);

// Opens the index of the catalog at catalogPath when it is current; fails with the reason
// otherwise (none yet, stale, damaged, or the catalog file is missing). A damaged index is
// removed, so that the next update rebuilds it.
Status OpenCurrentIndex(const std::string& catalogPath, TCatalogIndex& index);

} // namespace dexorin

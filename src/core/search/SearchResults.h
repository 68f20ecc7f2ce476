#pragma once
// The list of files a search found. Each result refers to its object (owned by the catalog) and
// to the tree path of the container it was found in. View state (sort order, link numbers) lives
// here or beside it, never in the objects.
//
// Container paths are stored as a tree of parts, each part holding only the text its container
// added to its parent's path; a path is put together when asked for. Memory therefore grows with
// the number of containers, not with the sum of their path lengths, however deep a catalog nests.

#include "core/catalog/FileObject.h"
#include "core/settings/Columns.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace dexorin {

inline constexpr std::uint32_t kNoPathPart = UINT32_MAX;

struct TPathPart {
    std::uint32_t Parent = kNoPathPart; // kNoPathPart for a path given whole
    std::string Text;                   // appended to the parent's path as it is
};

struct TSearchResult {
    PFileObject Object = nullptr;
    std::uint32_t Container = 0; // index into TSearchResults::PathParts
};

// One row as a caller lists it: the object and the whole tree path of its container.
struct TFoundRow {
    PFileObject Object = nullptr;
    std::string_view Path;
};

// The one list of search results: what a search gives, what the results list shows, and what
// editing, bookmarks and reports take.
class TSearchResults {
public:
    TSearchResults() = default;
    // Rows added in order, as Add would (tests, rows restored by the caller).
    TSearchResults(std::initializer_list<TFoundRow> rows);

    std::vector<TPathPart> PathParts;
    std::vector<TSearchResult> Items;

    [[nodiscard]] std::size_t size() const { return Items.size(); }
    [[nodiscard]] bool empty() const { return Items.empty(); }
    [[nodiscard]] PFileObject Object(std::size_t i) const { return Items[i].Object; }
    // The tree path of the container result i was found in (the Path column). O(depth).
    [[nodiscard]] std::string PathOf(std::size_t i) const { return PartPath(Items[i].Container); }
    [[nodiscard]] std::string PartPath(std::uint32_t part) const;

    void Clear();
    // Appends object as found in the container at path (given whole; reused when it equals the
    // path of the last whole part added).
    void Add(PFileObject object, std::string_view path);
    // Removes every result for object (an object removed from the catalog leaves the list).
    // Gives the number removed.
    std::size_t Remove(const TFileObject* object);
    // Removes the rows at the given positions (any order, repeats and positions past the end
    // ignored); the other rows keep their order.
    void EraseRows(std::vector<std::size_t> rows);
    // Sorts the results in place by key (SortOrder of the list logic, with the Path column; the
    // paths of the containers holding results are put together once for it).
    void Sort(const TMySortType& key);
    // The objects in list order.
    [[nodiscard]] TObjectList Objects() const;

private:
    std::uint32_t m_lastWholePart = kNoPathPart;
};

} // namespace dexorin

/*
 * Holds the objects a search found, each with an index into a list of path parts linked to their
 * parents. Add stores a container path whole and reuses it for consecutive rows with the same
 * path; PartPath joins a part's chain back into one path. Remove, EraseRows and Sort rearrange
 * only Items, while PathParts keeps every part, so Container indices stay valid.
 */
#include "core/search/SearchResults.h"

#include "core/browse/list/ListSort.h"

#include <algorithm>
#include <unordered_map>

namespace dexorin {

std::string TSearchResults::PartPath(std::uint32_t part) const
{
    std::vector<std::uint32_t> chain;
    // Follows Parent links up to a whole part; an index past PathParts ends the chain, so such an
    // index gives an empty path.
    for (std::uint32_t p = part; p != kNoPathPart && p < PathParts.size(); p = PathParts[p].Parent)
        chain.push_back(p);
    std::string path;
    // Joined from the whole part down; each part's text carries its own separator.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        path += PathParts[*it].Text;
    return path;
}

TSearchResults::TSearchResults(std::initializer_list<TFoundRow> rows)
{
    for (const TFoundRow& r : rows)
        Add(r.Object, r.Path);
}

void TSearchResults::Clear()
{
    PathParts.clear();
    Items.clear();
    // Reset so Add does not compare against a part that was just cleared.
    m_lastWholePart = kNoPathPart;
}

void TSearchResults::Add(PFileObject object, std::string_view path)
{
    // Only the last whole part is reused: rows for paths "A", "B", "A" make three parts.
    if (m_lastWholePart == kNoPathPart || PathParts[m_lastWholePart].Text != path) {
        m_lastWholePart = static_cast<std::uint32_t>(PathParts.size());
        PathParts.push_back({kNoPathPart, std::string(path)});
    }
    Items.push_back({object, m_lastWholePart});
}

std::size_t TSearchResults::Remove(const TFileObject* object)
{
    const auto gone = std::remove_if(Items.begin(), Items.end(),
                                     [&](const TSearchResult& r) { return r.Object == object; });
    const auto count = static_cast<std::size_t>(Items.end() - gone);
    Items.erase(gone, Items.end());
    return count;
}

void TSearchResults::EraseRows(std::vector<std::size_t> rows)
{
    // Sorted, unique positions let one pass skip each listed row; positions past the end never
    // equal i.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::size_t kept = 0;
    auto next = rows.begin();
    for (std::size_t i = 0; i < Items.size(); ++i) {
        if (next != rows.end() && *next == i) {
            ++next;
            continue;
        }
        Items[kept++] = Items[i];
    }
    Items.resize(kept);
}

void TSearchResults::Sort(const TMySortType& key)
{
    const TObjectList objects = Objects();
    std::unordered_map<std::uint32_t, std::string> paths;
    std::vector<std::string_view> rowPaths(Items.size());
    const auto* id = std::get_if<int>(&key.Column);
    const auto* text = std::get_if<std::string>(&key.Column);
    // Paths are built only when sorting by the Path column, given by id or as the text "-3"; each
    // container once. rowPaths views the strings in paths, which live until Sort returns.
    if ((id && *id == kColumnPath) || (text && *text == "-3")) {
        for (std::size_t i = 0; i < Items.size(); ++i) {
            auto [it, added] = paths.try_emplace(Items[i].Container);
            if (added) it->second = PartPath(Items[i].Container);
            rowPaths[i] = it->second;
        }
    }
    const std::vector<std::size_t> order = SortOrder(objects, &rowPaths, key);
    std::vector<TSearchResult> sorted(Items.size());
    // order[k] is the old position of the row that moves to k.
    for (std::size_t k = 0; k < order.size(); ++k)
        sorted[k] = Items[order[k]];
    Items.swap(sorted);
}

TObjectList TSearchResults::Objects() const
{
    TObjectList list(Items.size());
    for (std::size_t i = 0; i < Items.size(); ++i)
        list[i] = Items[i].Object;
    return list;
}

} // namespace dexorin

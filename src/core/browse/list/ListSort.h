#pragma once
// Sorting of the contents list and the search results list by a column (TMySortType).
//
// Order rules, whatever the direction: objects come by Kind first (groups, disks, folders,
// archives, files); groups, disks and folders always by caption ascending; archives and files by
// the column, with ties broken by caption ascending (except Name, and information columns, below).
// Captions compare ignoring ASCII letter case, byte order otherwise.
//
// Information and plug-in columns compare the object's Info value under the column key as text:
// ascending ignoring ASCII case, descending by byte code (so every lower-case initial sorts before
// every upper-case one). An object without an Info list, or whose value is "0", has no rank in
// such a column: all of these are placed together ahead of the others, in no defined order among
// themselves. (Treating them as "equal to everything" would not be an ordering at all.)
//
// The sort is not stable.

#include "core/catalog/FileObject.h"
#include "core/settings/Columns.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace dexorin {

// The positions of objects in sorted order: result[k] is the index into objects of the k-th
// object. paths, when given, holds the Path column text of each object (same length as objects;
// search results use their container's tree path); without it the Path column is empty text.
[[nodiscard]] std::vector<std::size_t>
SortOrder(const TObjectList& objects, const std::vector<std::string_view>* paths, const TMySortType& key);

// Sorts list in place with SortOrder (no Path texts).
void SortByKey(TObjectList& list, const TMySortType& key);

// Caption order of the lists: <0, 0, >0.
[[nodiscard]] int CompareCaptions(std::string_view a, std::string_view b);

} // namespace dexorin

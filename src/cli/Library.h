#pragma once
// The library of catalogs on the command line: the "library" command and searches answered from
// the catalogs' indexes.

#include "cli/Commands.h"
#include "cli/Search.h"

#include <string>

namespace dexorin::cli {

// Searches the catalog at path through its index when the index is current and can answer the
// search, printing what "search" prints; false (nothing printed) when the catalog must be loaded.
[[nodiscard]] bool SearchThroughIndex(const std::string& path, const TSearchArgs& args, bool json);

// Searches every catalog of the library, printing CATALOG<TAB>TREEPATH<TAB>SIZE<TAB>DATE per
// object found (or JSON objects with a "catalog" member). A catalog whose index is missing or stale
// is loaded and searched instead; one whose file is missing is answered from its last index.
void SearchLibrary(const TSearchArgs& args, bool json, const TContext& context);

// Writes the index of a catalog just saved from doc when it is listed, or, with join, adds it to
// the library first. A failure is a warning on standard error: the catalog itself is saved.
void NoteSavedCatalog(const std::string& path, const TDocument& doc, bool join);

} // namespace dexorin::cli

#pragma once
// The search set-up of the search and report commands: name masks, "Look in" scope, subfolders,
// OR, conditions of every kind and stored queries, turned into the core's search.
//
// Conditions on the command line:
//   --size  OPvalue[K|M|G]    OP is >, <, = or != ("--size '>10M'")
//   --date  FROM[,TO]         dates as YYYY-MM-DD, local time
//   --comment TEXT            word or phrase in the comment
//   --info  KEY OPvalue       KEY "001".."031", or "plugin.wdx:Field" ("--info '023>1000'")

#include "Document.h"
#include "search/SearchEngine.h"

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace dexorin::cli {

struct TSearchArgs {
    std::string Masks; // the "Filename:" text: masks separated by ";" or "|"
    std::string LookIn;
    std::string Query;
    bool NoSubfolders = false;
    bool Or = false;
    std::vector<std::string> Sizes, Dates, Comments, Infos;
};

// Declares the options above on cmd (masks as a positional after the catalog).
void AddSearchOptions(CLI::App& cmd, TSearchArgs& args);

// Runs the search on doc. Fails with one line for a bad condition, mask or date, or an unknown
// stored query or scope.
[[nodiscard]] TSearchOutcome RunSearch(const TDocument& doc, const TSearchArgs& args);

} // namespace dexorin::cli

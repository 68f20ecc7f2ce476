#pragma once
// The search set-up of the search and report commands: name masks, "Look in" scope, subfolders,
// OR, conditions of every kind and stored queries, turned into the core's search.
//
// Conditions on the command line:
//   --size  OPvalue[B|K|M|G|T] OP is >, <, =, !=, >= or <=; decimals allowed ("--size '>=1.5G'")
//   --date  FROM[,TO]          dates as YYYY-MM-DD, local time; "FROM," and ",TO" are open ranges
//   --comment TEXT             word or phrase in the comment
//   --info  KEY OPvalue        KEY a name ("width"), "001".."031", or "plugin.wdx:Field"

#include "cli/Document.h"
#include "core/search/SearchEngine.h"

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
    bool Folders = false;
    std::string Kinds;
    std::vector<std::string> Sizes, Dates, Comments, Infos;
};

// The Info keys a name given on the command line stands for: an information code ("023"), a
// name of InfoCodesOfName ("width" gives the image and the video width), or a content plug-in's
// field as "plugin.wdx:Field". Fails with one line naming option for an unknown name.
[[nodiscard]] std::vector<std::string> InfoKeysOfName(const std::string& name, const std::string& option);

// The help text that lists the information names.
[[nodiscard]] std::string InfoNamesHelp();

// Declares the options above on cmd (masks as a positional after the catalog).
void AddSearchOptions(CLI::App& cmd, TSearchArgs& args);

// A search as the options describe it, before a catalog is at hand.
struct TPreparedSearch {
    TSearchParams Params;
    TConditionList Conditions;
    bool WholeCatalog = true; // from the root; otherwise from LookIn
    std::string LookIn;
};
// Fails with one line for a bad condition or an unknown stored query.
[[nodiscard]] TPreparedSearch PrepareSearch(const TSearchArgs& args);
// The short date format date conditions are written in.
[[nodiscard]] std::string SearchDateFormat();

// Runs the search on doc. Fails with one line for a bad condition, mask or date, or an unknown
// stored query or scope.
[[nodiscard]] TSearchOutcome RunSearch(const TDocument& doc, const TSearchArgs& args);

} // namespace dexorin::cli

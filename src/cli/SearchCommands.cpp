// search: files by masks and conditions, as text or JSON.
#include "cli/Commands.h"
#include "cli/Document.h"
#include "cli/Export.h"
#include "cli/Failure.h"
#include "cli/Library.h"
#include "cli/Search.h"
#include "cli/Text.h"
#include "core/util/Format.h"

#include <iostream>
#include <memory>

namespace dexorin::cli {

namespace {
// The search subcommand's arguments, filled by CLI11 and read in the callback.
struct TSearchCommandArgs {
    std::string Path;
    TSearchArgs Search;
    bool Json = false;
    bool Library = false;
};

// Writes one tab-separated line per result: the location and the caption joined with a backslash,
// the size with thousands separators, and the local date. OneLine keeps each name on its own line.
void PrintText(const TSearchOutcome& outcome)
{
    for (std::size_t i = 0; i < outcome.Results.size(); ++i) {
        const TFileObject& o = *outcome.Results.Object(i);
        std::cout << OneLine(outcome.Results.PathOf(i)) << '\\' << OneLine(ObjectCaption(o)) << '\t'
                  << FormatThousands(o.Size) << '\t' << LocalDateText(o.Date) << '\n';
    }
}

// Writes a JSON array with one object per result. The date is in UTC ISO form, and info is an
// object keyed by each Info key.
void PrintJson(const TSearchOutcome& outcome)
{
    std::cout << '[';
    for (std::size_t i = 0; i < outcome.Results.size(); ++i) {
        const TFileObject& o = *outcome.Results.Object(i);
        // Every object after the first is preceded by a comma, so the array stays valid JSON.
        std::cout << (i ? ",\n" : "\n") << "{\"name\":" << JsonText(ObjectCaption(o))
                  << ",\"location\":" << JsonText(outcome.Results.PathOf(i)) << ",\"size\":" << o.Size
                  << ",\"date\":\"" << IsoDateText(o.Date) << "\",\"attributes\":" << o.Attributes
                  << ",\"in_archive\":" << (o.InArchive ? "true" : "false")
                  << ",\"comment\":" << JsonText(o.Comment()) << ",\"info\":{";
        bool first = true;
        for (const TInfoValue& v : o.Info()) {
            std::cout << (first ? "" : ",") << JsonKey(v.Key) << ':' << JsonText(v.Value);
            first = false;
        }
        std::cout << "}}";
    }
    std::cout << "\n]\n";
}

// args is a copy, so moving the positional word into Masks changes nothing outside this call.
void RunSearchCommand(TSearchCommandArgs args, const TContext& context)
{
    if (args.Library) {
        // No catalog is named: the first word is the masks.
        if (!args.Path.empty() && args.Search.Masks.empty())
            args.Search.Masks = args.Path;
        else if (!args.Path.empty())
            FailUsage("search --library takes masks, not a catalog: '" + args.Path + "'");
        SearchLibrary(args.Search, args.Json, context);
        return;
    }
    if (args.Path.empty()) FailUsage("search needs a catalog file, or --library");
    // When SearchThroughIndex answers the search, the catalog file is never opened.
    if (SearchThroughIndex(args.Path, args.Search, args.Json)) return;
    auto doc = TDocument::Open(args.Path, TAccess::Read, context.Passwords);
    const TSearchOutcome outcome = RunSearch(*doc, args.Search);
    if (args.Json)
        PrintJson(outcome);
    else
        PrintText(outcome);
}
} // namespace

void AddSearchCommands(CLI::App& app, TContext& context)
{
    // The arguments live in a shared_ptr that the callback captures, so the fields bound to the
    // options outlive this function. context is captured by reference and must outlive the parse.
    auto args = std::make_shared<TSearchCommandArgs>();
    CLI::App* cmd =
        app.add_subcommand("search", "Find files by name masks and conditions (subfolders included)");
    cmd->add_option("catalog", args->Path, "Catalog file (none with --library)");
    AddSearchOptions(*cmd, args->Search);
    cmd->add_flag("--json", args->Json, "Print JSON");
    cmd->add_flag("--library", args->Library,
                  "Search every catalog of the library (see 'library'); each line starts with the catalog");
    cmd->callback([args, &context] { RunSearchCommand(*args, context); });
}

} // namespace dexorin::cli

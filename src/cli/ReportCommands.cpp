// report: the catalog, part of it, or search results as HTML through a template.
#include "cli/Commands.h"
#include "cli/Document.h"
#include "cli/Failure.h"
#include "cli/OutputFile.h"
#include "cli/Search.h"
#include "cli/Settings.h"
#include "cli/SizeText.h"
#include "cli/Text.h"
#include "core/report/HtmlReport.h"
#include "core/search/DateText.h"
#include "core/settings/Columns.h"
#include "core/settings/MessageTable.h"
#include "core/util/Format.h"
#include "platform/linux/ProgramPaths.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace dexorin::cli {

namespace {
// Filled by the options that AddReportCommands binds to its fields. Depth -1 means every level
// below the starting node, and Search is only used when Results is set.
struct TReportArgs {
    std::string Path;
    std::string Output;
    std::string Template = "Standard";
    std::string Title;
    std::string Comments;
    bool CommentsFirst = false;
    std::string From;
    int Depth = -1;
    bool Results = false;
    TSearchArgs Search;
    std::string LimitMasks;
    std::string LimitSize;
    std::string LimitDates;
    std::string Columns;
    bool ExcludeHidden = false;
    bool ExcludeEmptyFolders = false;
};

// A name containing a slash is used as a path exactly as given. Any other name is compared,
// ignoring case, with the templates listed in the "HTML Templates" folder, and the first match
// wins. For example, "standard" finds the template named Standard, while "./mine.html" is read as
// a file. When nothing matches, the command fails and names the folder it searched.
std::string TemplatePath(const std::string& name)
{
    if (name.find('/') != std::string::npos) return name;
    const std::string folder = ProgramDataFolder() + "HTML Templates/";
    for (const TReportTemplate& t : ListReportTemplates(folder))
        if (SameTextIgnoringCase(t.Name, name)) return t.Path;
    Fail("no report template '" + OneLine(name) + "' in " + folder);
}

void ApplySizeLimit(TReportLimits& limits, const std::string& text)
{
    // An empty text leaves the size limit off. Otherwise the parsed relation and byte count are
    // stored, and SizeOn is switched on.
    if (text.empty()) return;
    const std::optional<TSizeCondition> size = ParseSizeCondition(text);
    if (!size)
        FailUsage("--limit-size takes >, <, =, !=, >= or <= and a number of bytes, optionally with decimals "
                  "and B, K, M, G or T: '" +
                  text + "'");
    limits.SizeOn = true;
    limits.SizeRelation = size->Relation;
    limits.SizeValue = size->Bytes;
}

// "FROM,TO" as YYYY-MM-DD, local days; objects are listed when strictly between, so the limits
// become the end of the day before FROM and the start of the day after TO.
void ApplyDateLimit(TReportLimits& limits, const std::string& text)
{
    if (text.empty()) return;
    // Without a comma, find gives npos, so both FROM and TO are parsed from the whole text. A
    // single date D therefore limits the report to that one day.
    const std::size_t comma = text.find(',');
    const auto from = ParseShortDate(text.substr(0, comma), "%Y-%m-%d");
    const auto to = ParseShortDate(comma == std::string::npos ? text : text.substr(comma + 1), "%Y-%m-%d");
    if (!from || !to) FailUsage("--limit-dates takes FROM[,TO] as YYYY-MM-DD: '" + text + "'");
    limits.DateOn = true;
    // The limits are counted in days, so 1.0 is one day and 1/86400000 is one millisecond. FROM
    // therefore becomes one millisecond before that day starts, and TO becomes the start of the
    // following day, which the strict comparison needs.
    limits.DateFrom = *from - 1.0 / 86400000.0;
    limits.DateTo = *to + 1.0;
}

// Shows the columns a --columns list names, in its order, and hides the others: name, ext,
// path, size, date, attributes, information names or codes, plugin.wdx:Field.
void ChooseColumns(TColumnSet& columns, std::string list)
{
    // Commas become semicolons, so "name,size" splits the same way as "name;size".
    std::replace(list.begin(), list.end(), ',', ';');
    static constexpr std::pair<std::string_view, int> kBuiltIn[] = {
        {"name", kColumnName}, {"ext", kColumnExt},   {"path", kColumnPath},
        {"size", kColumnSize}, {"date", kColumnDate}, {"attributes", kColumnAttributes}};
    TColumnSet chosen;
    // Columns are taken in the order the words are given. Each matching column is moved out of
    // columns as it is found. A word that names an already chosen column finds nothing more, so no
    // column is taken twice.
    for (const std::string& word : SplitList(list)) {
        int id = 0;
        for (const auto& [name, builtIn] : kBuiltIn)
            if (SameTextIgnoringCase(word, name)) id = builtIn;
        // Keys are only looked up for words that are not built-in names. Built-in columns and
        // information columns never match each other's words.
        const std::vector<std::string> keys =
            id ? std::vector<std::string>{} : InfoKeysOfName(word, "--columns");
        for (auto it = columns.begin(); it != columns.end();) {
            const bool wanted =
                id ? (IsBuiltInColumn(*it) && it->ColumnId == id)
                   : (!IsBuiltInColumn(*it) && std::find(keys.begin(), keys.end(), it->Key) != keys.end());
            if (!wanted) {
                ++it;
                continue;
            }
            it->Visible = true;
            chosen.push_back(std::move(*it));
            // erase returns the next element, so the loop goes on without skipping a column.
            it = columns.erase(it);
        }
    }
    // The message shows the list with its commas already turned into semicolons.
    if (chosen.empty()) FailUsage("--columns names no column of the report: '" + list + "'");
    // The remaining columns stay in the set, hidden, after the chosen ones and in their previous
    // order.
    for (TMySection& rest : columns)
        rest.Visible = false;
    chosen.insert(chosen.end(), std::make_move_iterator(columns.begin()),
                  std::make_move_iterator(columns.end()));
    columns = std::move(chosen);
}

// The column set is first built, then given the stored desktop layout, and only then narrowed by
// --columns. This order lets an explicit list override the stored layout.
TReportRequest MakeRequest(const TReportArgs& args, const TCatalog& catalog, const TMessageTable& messages)
{
    TReportRequest request;
    request.TemplatePath = TemplatePath(args.Template);
    // Descriptor 1 leads nowhere once plug-in output is kept apart: "/dev/stdout" means "-".
    request.OutputPath = args.Output == "/dev/stdout" ? "-" : args.Output;
    // An empty --title falls back to a fixed title.
    request.Title = args.Title.empty() ? std::string("Dexorin report") : args.Title;
    request.Comments = args.Comments;
    request.CommentsFirst = args.CommentsFirst;
    request.Scope = args.Results ? TReportScope::SearchResults : TReportScope::Catalog;
    request.Depth = args.Depth;
    // Masks are only set when --limit-masks is given, so the mask list of an empty request is left
    // as it is.
    if (!args.LimitMasks.empty()) request.Limits.Masks = SplitList(args.LimitMasks);
    ApplySizeLimit(request.Limits, args.LimitSize);
    ApplyDateLimit(request.Limits, args.LimitDates);
    request.Limits.ExcludeHidden = args.ExcludeHidden;
    request.Limits.ExcludeEmptyFolders = args.ExcludeEmptyFolders;
    // The columns and size formats the lists use in the desktop program.
    request.Columns = BuildColumnSet(TColumnList::Results, messages, catalog.PluginList);
    TMySortType sortKey;
    ApplyStoredLayout(request.Columns, SettingsIni(), LayoutSection(TColumnList::Results), sortKey);
    if (!args.Columns.empty()) ChooseColumns(request.Columns, args.Columns);
    request.FileListSize = {ProgramOptions().FileList.FormatSize, ProgramOptions().FileList.SizeFormat};
    request.SearchListSize = {ProgramOptions().SearchList.FormatSize, ProgramOptions().SearchList.SizeFormat};
    return request;
}

void RunReport(const TReportArgs& args, const TContext& context)
{
    // This runs before the catalog is opened, so an output path naming the catalog fails before
    // anything is read.
    RefuseOutputOverInput(args.Output, args.Path);
    auto doc = TDocument::Open(args.Path, TAccess::Read, context.Passwords);
    // The table is built once, is shared by every run, and outlives both the request and
    // WriteReport.
    static const TMessageTable messages;
    const TReportRequest request = MakeRequest(args, doc->Catalog, messages);
    TReportSource source;
    TSearchOutcome outcome;
    if (args.Results) {
        outcome = RunSearch(*doc, args.Search);
        // source holds a pointer into outcome, which stays alive until WriteReport has finished.
        source.Results = &outcome.Results;
    } else {
        const TTreeNode* node = doc->NodeAt(args.From);
        // Root and Selected are the same node, so the report starts at --from. An empty --from
        // stands for the whole catalog.
        source.Root = source.Selected = node->Data;
        source.RootCaption = source.SelectedCaption = node->Text;
    }
    if (Status st = WriteReport(request, source, messages); !st)
        Fail("cannot write the report '" + args.Output + "': " + st.message());
}
} // namespace

void AddReportCommands(CLI::App& app, TContext& context)
{
    // The arguments live in a shared_ptr that the callback captures. This keeps the fields the
    // options write to alive until the command runs.
    auto args = std::make_shared<TReportArgs>();
    CLI::App* cmd = app.add_subcommand("report", "Write an HTML report of the catalog or of search results");
    cmd->add_option("catalog", args->Path, "Catalog file")->required();
    cmd->add_option("-o,--output", args->Output,
                    "HTML file to write; - for standard output (a FIFO or a device is written as it is)")
        ->required();
    cmd->add_option("--template", args->Template,
                    "Template name (from \"HTML Templates\") or path; default Standard");
    cmd->add_option("--title", args->Title, "Title of the report");
    cmd->add_option("--columns", args->Columns,
                    "Columns to show, in order: name, ext, path, size, date, attributes, information names "
                    "or codes (width, 023), plugin.wdx:Field (default: as the desktop program shows them)");
    cmd->add_option("--comments", args->Comments, "Comments to print with the report");
    cmd->add_flag("--comments-first", args->CommentsFirst, "Print the comments before the tables");
    cmd->add_option("--from", args->From, "Report this tree path (default: the whole catalog)");
    // The check rejects negative values, so the default of -1 can only mean "all levels".
    cmd->add_option("--depth", args->Depth,
                    "Levels below --from to report; 0 its contents only (default: all)")
        ->check(CLI::NonNegativeNumber);
    cmd->add_option("--limit-masks", args->LimitMasks, "List only files with these extensions (*.mp3;*.ogg)");
    cmd->add_option("--limit-size", args->LimitSize,
                    "List only objects of this size: >, <, =, !=, >= or <= and bytes with B, K, M, G or T");
    cmd->add_option("--limit-dates", args->LimitDates, "List only objects dated FROM[,TO] (YYYY-MM-DD)");
    cmd->add_flag("--exclude-hidden", args->ExcludeHidden, "Leave out hidden and system files");
    cmd->add_flag("--exclude-empty-folders", args->ExcludeEmptyFolders,
                  "Leave out containers without contents");
    cmd->add_flag("--results", args->Results, "Report the results of the search given by the options below");
    AddSearchOptions(*cmd, args->Search);
    cmd->callback([args, &context] { RunReport(*args, context); });
}

} // namespace dexorin::cli

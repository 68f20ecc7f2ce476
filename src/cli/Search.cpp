/*
 * Turns the search options parsed by CLI11 into a search the core can run. PrepareSearch starts
 * from a stored query when --query names one, lets the masks, --in and --no-subfolders override
 * its fields, and appends one condition for each --size, --date, --comment and --info value.
 * RunSearch then picks the starting node, either the catalog root or the node at LookIn, and runs
 * TSearchEngine from it. Bad input ends the run through FailUsage or Fail instead of coming back
 * as an error value. Date conditions are written as text in the settings' short date format, and
 * the engine is given that same format, so both sides read the dates alike.
 */
#include "cli/Search.h"

#include "cli/Failure.h"
#include "cli/Settings.h"
#include "cli/SizeText.h"
#include "cli/Text.h"
#include "core/scan/info/InfoNames.h"
#include "core/search/DateText.h"
#include "core/search/StoredQueries.h"
#include "core/settings/MessageTable.h"
#include "core/util/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace dexorin::cli {

namespace {
// The pattern handed to ParseShortDate for the YYYY-MM-DD dates of --date, whatever short format
// the settings use.
constexpr char kIsoDate[] = "%Y-%m-%d";

// Built once, on first use, and shared by every NewCondition call in this file.
const TMessageTable& Messages()
{
    static const TMessageTable table; // the built-in English texts
    return table;
}

// Read again on each call. The same format both writes the date conditions and is passed to the
// engine that reads them.
std::string ShortDateFormat()
{
    return FormatSettings().ShortDateFormat;
}

// Splits "OPvalue" into the relation and the rest.
std::pair<TRelation, std::string> SplitRelation(const std::string& text, const std::string& option)
{
    // The two-character relations are tested before their one-character prefixes. Tested the other
    // way round, ">=5" would become ">" with the value "=5".
    if (text.starts_with(">=")) return {rlMoreOrEqual, text.substr(2)};
    if (text.starts_with("<=")) return {rlLessOrEqual, text.substr(2)};
    if (text.starts_with("!=")) return {rlNotEqual, text.substr(2)};
    if (text.starts_with(">")) return {rlMore, text.substr(1)};
    if (text.starts_with("<")) return {rlLess, text.substr(1)};
    if (text.starts_with("=")) return {rlEqual, text.substr(1)};
    // A text that starts with none of the six relations is a usage error that names the option.
    FailUsage(option + " needs a relation >, <, =, !=, >= or <= before its value: '" + text + "'");
}

// The parsing is left to ParseSizeCondition, which already rewrites >= and <= as > and <. For
// example ">=1K" arrives here as rlMore with 1023 bytes.
TSearchCondition SizeCondition(const std::string& text)
{
    const std::optional<TSizeCondition> size = ParseSizeCondition(text);
    if (!size)
        FailUsage("--size needs a relation and a number of bytes, optionally with decimals and B, K, M, G or "
                  "T: '" +
                  text + "'");
    TSearchCondition c = NewCondition(ckFileSize, Messages(), "", "");
    c.Relation = size->Relation;
    c.Units = unBytes;
    c.Value = size->Bytes;
    return c;
}

// The local day an ISO date names, or the open end of a range when iso is empty.
double DayOf(const std::string& iso, const std::string& whole, double openEnd)
{
    if (iso.empty()) return openEnd;
    const auto date = ParseShortDate(iso, kIsoDate);
    if (!date) FailUsage("--date takes FROM[,TO] as YYYY-MM-DD, either may be left out: '" + whole + "'");
    // floor keeps only the whole day, so that a date condition covers the day from its start.
    return std::floor(*date);
}

// FROM and TO are whole days, as a date condition takes them: "--date D" finds everything of
// day D. "FROM," and ",TO" leave one end open.
TSearchCondition DateCondition(const std::string& text)
{
    // With no comma, substr(0, npos) and the branch below both give the whole text. So "--date D"
    // has D as its FROM and its TO and finds that one day.
    const std::size_t comma = text.find(',');
    const std::string from = text.substr(0, comma);
    const std::string to = comma == std::string::npos ? text : text.substr(comma + 1);
    // "," on its own leaves both ends empty, which would match every date.
    if (from.empty() && to.empty()) FailUsage("--date needs at least one date as YYYY-MM-DD: '" + text + "'");
    // The open ends: 1 January 1601 and 30 December 9999, so that the day after stays a date.
    const double first = DayOf(from, text, -108'979.0);
    const double last = DayOf(to, text, 2'958'464.0);
    // Equal ends are allowed and give a single day. Only a TO that lies before FROM is rejected.
    if (last < first) FailUsage("--date has its TO before its FROM: '" + text + "'");
    TSearchCondition c = NewCondition(ckFileDate, Messages(), "", "");
    // Both ends go to the condition as text in the settings' short date format. The condition
    // counts whole days, so both days are included.
    c.DateFrom = FormatShortDate(first, ShortDateFormat());
    c.DateTo = FormatShortDate(last, ShortDateFormat());
    return c;
}

TSearchCondition CommentCondition(const std::string& text)
{
    TSearchCondition c = NewCondition(ckComments, Messages(), "", "");
    c.Text = text;
    return c;
}

TSearchCondition InfoCondition(const std::string& text)
{
    // The key is everything before the first of <, >, = or !. For "023>640" op is 3, the key is
    // "023" and SplitRelation gets ">640", which gives rlMore and "640". For "width>=1000" the '>'
    // is found first and SplitRelation still reads ">=".
    const std::size_t op = text.find_first_of("<>=!");
    if (op == 0 || op == std::string::npos)
        FailUsage("--info takes KEY, a relation and a value, such as 023>640: '" + text + "'");
    const std::vector<std::string> codes = InfoKeysOfName(text.substr(0, op), "--info");
    auto [relation, value] = SplitRelation(text.substr(op), "--info");
    // The first key is the condition's main code and the rest go to MoreCodes, so a name such as
    // "width" that stands for several groups makes one condition over all of them. front() relies
    // on InfoKeysOfName failing instead of returning no keys.
    TSearchCondition c = NewCondition(ckFileInfo, Messages(), codes.front(), "");
    c.MoreCodes.assign(codes.begin() + 1, codes.end());
    c.Relation = relation;
    c.Text = value;
    return c;
}

TKindSet KindsOf(const TSearchArgs& args)
{
    // With no --kinds the default set applies, with folders added by --folders.
    TKindSet kinds = kFindFiles;
    if (args.Folders) kinds |= KindBit(okFolder);
    if (args.Kinds.empty()) return kinds;
    // Once --kinds is given the default set is dropped, so only the listed kinds are searched.
    kinds = 0;
    static constexpr std::pair<std::string_view, TObjectKind> kNames[] = {
        {"file", okFile}, {"folder", okFolder}, {"archive", okArchive}, {"disk", okDisk}, {"group", okGroup}};
    std::string list = args.Kinds;
    // Commas become ';' so that both separators reach SplitList as one.
    std::replace(list.begin(), list.end(), ',', ';');
    for (const std::string& word : SplitList(list)) {
        bool known = false;
        for (const auto& [name, kind] : kNames)
            if (SameTextIgnoringCase(word, name) || SameTextIgnoringCase(word, std::string(name) + "s")) {
                kinds |= KindBit(kind);
                known = true;
            }
        if (!known)
            FailUsage("--kinds takes file, folder, archive, disk and group, separated by ';' or ',': '" +
                      args.Kinds + "'");
    }
    // --folders still adds folders, so "--kinds file --folders" finds files and folders.
    if (args.Folders) kinds |= KindBit(okFolder);
    return kinds;
}

TStoredQuery StartingQuery(const TSearchArgs& args)
{
    // Without --query the search starts from a default TStoredQuery.
    if (args.Query.empty()) return {};
    auto query = LoadQuery(SettingsIni(), args.Query, TodayAsText(ShortDateFormat()));
    bool known = false;
    // The name must also appear among the stored query names, compared ignoring case. A query that
    // loads is not enough on its own.
    for (const std::string& name : StoredQueryNames(SettingsIni()))
        known |= SameTextIgnoringCase(name, args.Query);
    if (!query || !known) Fail("no stored query '" + OneLine(args.Query) + "' in the settings file");
    return *query;
}
} // namespace

std::vector<std::string> InfoKeysOfName(const std::string& name, const std::string& option)
{
    // "plugin.wdx:Field" names a content plug-in's field.
    if (const std::size_t colon = name.find(':'); colon != std::string::npos && colon > 0) {
        std::string key = name;
        // The Info key of a plug-in field holds kPluginKeySeparator where the user typed the
        // colon.
        key[colon] = kPluginKeySeparator;
        return {key};
    }
    std::vector<std::string> keys;
    for (const std::string_view code : InfoCodesOfName(name))
        keys.emplace_back(code);
    if (keys.empty())
        FailUsage(option + ": no information named '" + OneLine(name) +
                  "' (see --help of search for the names, or use 001..031 or plugin.wdx:Field)");
    return keys;
}

std::string InfoNamesHelp()
{
    // Entries are packed onto lines of at most 78 characters. Each line starts with one space and
    // each entry adds its own, so entries are indented by two.
    std::string help = "Information names (a name without its group, such as width, means every group "
                       "that has it):\n";
    std::string line = " ";
    for (const TInfoName& n : QualifiedInfoNames()) {
        const std::string entry = " " + std::string(n.Code) + "=" + n.Name;
        // The current line is written out before an entry that would push it past 78 characters.
        // The last line goes out below without a final newline.
        if (line.size() + entry.size() > 78) help += line + "\n", line = " ";
        line += entry;
    }
    return help + line;
}

// The options are bound to fields of args, so args must still exist when cmd parses its arguments.
void AddSearchOptions(CLI::App& cmd, TSearchArgs& args)
{
    cmd.add_option("masks", args.Masks, "File name masks separated by ; or | (default: *)");
    cmd.add_option("--in", args.LookIn, "Look in this tree path (default: the whole catalog)");
    cmd.add_flag("--no-subfolders", args.NoSubfolders, "Do not descend below the tree path");
    cmd.add_flag("--or", args.Or, "Combine the conditions with OR (any match)");
    cmd.add_option("--size", args.Sizes, "Size condition: >, <, = or != and a number with K, M or G");
    cmd.add_option("--date", args.Dates,
                   "Date condition: FROM[,TO] as YYYY-MM-DD, local time, both days included");
    cmd.add_option("--comment", args.Comments, "Comment condition: a word or phrase");
    cmd.add_option("--info", args.Infos,
                   "Information condition: NAME or code, relation, value (width>1000, 023>=640, "
                   "artist=Queen, plugin.wdx:Field=x); names are listed below");
    cmd.add_flag("--folders", args.Folders, "Find folders too, not only files and archives");
    cmd.add_option("--kinds", args.Kinds,
                   "Find only these kinds: file, folder, archive, disk, group (separated by ; or ,)");
    cmd.footer(InfoNamesHelp());
    cmd.add_option("--query", args.Query, "Start from the stored query of this name (settings file)");
}

// Gives callers outside this file the format that date conditions are written in.
std::string SearchDateFormat()
{
    return ShortDateFormat();
}

TPreparedSearch PrepareSearch(const TSearchArgs& args)
{
    TStoredQuery query = StartingQuery(args);
    // Each value from the command line replaces the stored query's value only when it is given.
    if (!args.Masks.empty()) query.Filename = args.Masks;
    if (!args.LookIn.empty()) query.Path = args.LookIn;
    // A terminal user expects subfolders to be searched; a stored query keeps its own choice.
    if (args.Query.empty() || args.NoSubfolders) query.Recurse = !args.NoSubfolders;
    // --or can only switch to OR. A stored query that combines with OR keeps doing so.
    if (args.Or) query.CombineWithOr = true;
    // New conditions come after the stored query's own conditions, in the order of the options.
    for (const std::string& s : args.Sizes)
        query.Conditions.push_back(SizeCondition(s));
    for (const std::string& s : args.Dates)
        query.Conditions.push_back(DateCondition(s));
    for (const std::string& s : args.Comments)
        query.Conditions.push_back(CommentCondition(s));
    for (const std::string& s : args.Infos)
        query.Conditions.push_back(InfoCondition(s));

    TPreparedSearch prepared;
    // The kinds come from the options alone and never from the stored query.
    prepared.Params = {MasksOfFilenameField(query.Filename), query.CombineWithOr, query.Recurse,
                       KindsOf(args)};
    prepared.Conditions = std::move(query.Conditions);
    // Without --in the whole catalog is searched from its root, whatever the root's caption now;
    // a stored query's own place is looked up unless it is the default one.
    prepared.WholeCatalog = args.LookIn.empty() && (args.Query.empty() || query.Path == kDefaultLookInPath);
    prepared.LookIn = query.Path;
    return prepared;
}

TSearchOutcome RunSearch(const TDocument& doc, const TSearchArgs& args)
{
    const TPreparedSearch prepared = PrepareSearch(args);
    // Unless the whole catalog is searched, the node is looked up by the LookIn path of the
    // command line or of the stored query.
    const TTreeNode* scope = prepared.WholeCatalog ? doc.RootNode() : doc.NodeAt(prepared.LookIn);
    TSearchStart start{scope->Data, TreePath(scope), doc.Model.Tree.NodeCount()};
    TSearchEngine engine(prepared.Params, prepared.Conditions, ShortDateFormat());
    TSearchOutcome outcome = engine.Run(start);
    // Only a Failed end stops the run, with its reason on one line. Every other end goes back to
    // the caller.
    if (outcome.End == TSearchEnd::Failed) Fail("cannot search: " + OneLine(outcome.FailureReason));
    return outcome;
}

} // namespace dexorin::cli

#include "Search.h"

#include "Failure.h"
#include "Settings.h"
#include "Text.h"
#include "search/DateText.h"
#include "search/StoredQueries.h"
#include "settings/MessageTable.h"
#include "util/Format.h"

#include <charconv>

namespace dexorin::cli {

namespace {
constexpr char kIsoDate[] = "%Y-%m-%d";

const TMessageTable& Messages()
{
    static const TMessageTable table; // the built-in English texts
    return table;
}

std::string ShortDateFormat()
{
    return FormatSettings().ShortDateFormat;
}

// Splits "OPvalue" into the relation and the rest.
std::pair<TRelation, std::string> SplitRelation(const std::string& text, const std::string& option)
{
    if (text.starts_with("!=")) return {rlNotEqual, text.substr(2)};
    if (text.starts_with(">")) return {rlMore, text.substr(1)};
    if (text.starts_with("<")) return {rlLess, text.substr(1)};
    if (text.starts_with("=")) return {rlEqual, text.substr(1)};
    FailUsage(option + " needs a relation >, <, = or != before its value: '" + text + "'");
}

TSearchCondition SizeCondition(const std::string& text)
{
    auto [relation, rest] = SplitRelation(text, "--size");
    TSearchCondition c = NewCondition(ckFileSize, Messages(), "", "");
    c.Relation = relation;
    c.Units = unBytes;
    if (!rest.empty()) {
        const char unit = static_cast<char>(UpperAscii(rest.substr(rest.size() - 1))[0]);
        const std::string units = "BKMG";
        if (const auto at = units.find(unit); at != std::string::npos) {
            c.Units = static_cast<std::int32_t>(at == 0 ? 0 : at);
            rest.pop_back();
        }
    }
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), c.Value);
    if (rest.empty() || ec != std::errc() || end != rest.data() + rest.size() || c.Value < 0)
        FailUsage("--size needs a whole number of bytes, K, M or G: '" + text + "'");
    return c;
}

// daysLater moves the date on: the core compares with 00:00 of each day.
std::string DateInUserFormat(const std::string& iso, int daysLater)
{
    const auto date = ParseShortDate(iso, kIsoDate);
    if (!date) FailUsage("--date takes dates as YYYY-MM-DD: '" + iso + "'");
    return FormatShortDate(*date + daysLater, ShortDateFormat());
}

// FROM and TO are whole days: the condition ends at 00:00 of the day after TO, so "--date D"
// finds everything of day D.
TSearchCondition DateCondition(const std::string& text)
{
    const std::size_t comma = text.find(',');
    TSearchCondition c = NewCondition(ckFileDate, Messages(), "", "");
    c.DateFrom = DateInUserFormat(text.substr(0, comma), 0);
    c.DateTo = DateInUserFormat(comma == std::string::npos ? text : text.substr(comma + 1), 1);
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
    const std::size_t op = text.find_first_of("<>=!");
    if (op == 0 || op == std::string::npos)
        FailUsage("--info takes KEY, a relation and a value, such as 023>640: '" + text + "'");
    std::string key = text.substr(0, op);
    // "plugin.wdx:Field" names a content plug-in's field.
    if (const std::size_t colon = key.find(':'); colon != std::string::npos) key[colon] = kPluginKeySeparator;
    auto [relation, value] = SplitRelation(text.substr(op), "--info");
    TSearchCondition c = NewCondition(ckFileInfo, Messages(), key, "");
    c.Relation = relation;
    c.Text = value;
    return c;
}

TStoredQuery StartingQuery(const TSearchArgs& args)
{
    if (args.Query.empty()) return {};
    auto query = LoadQuery(SettingsIni(), args.Query, TodayAsText(ShortDateFormat()));
    bool known = false;
    for (const std::string& name : StoredQueryNames(SettingsIni()))
        known |= SameTextIgnoringCase(name, args.Query);
    if (!query || !known) Fail("no stored query '" + OneLine(args.Query) + "' in the settings file");
    return *query;
}
} // namespace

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
                   "Information condition: KEY, relation, value (023>640, plugin.wdx:Field=x)");
    cmd.add_option("--query", args.Query, "Start from the stored query of this name (settings file)");
}

TSearchOutcome RunSearch(const TDocument& doc, const TSearchArgs& args)
{
    TStoredQuery query = StartingQuery(args);
    if (!args.Masks.empty()) query.Filename = args.Masks;
    if (!args.LookIn.empty()) query.Path = args.LookIn;
    // A terminal user expects subfolders to be searched; a stored query keeps its own choice.
    if (args.Query.empty() || args.NoSubfolders) query.Recurse = !args.NoSubfolders;
    if (args.Or) query.CombineWithOr = true;
    for (const std::string& s : args.Sizes)
        query.Conditions.push_back(SizeCondition(s));
    for (const std::string& s : args.Dates)
        query.Conditions.push_back(DateCondition(s));
    for (const std::string& s : args.Comments)
        query.Conditions.push_back(CommentCondition(s));
    for (const std::string& s : args.Infos)
        query.Conditions.push_back(InfoCondition(s));

    TSearchStart start{doc.NodeAt(query.Path)->Data, "", doc.Model.Tree.NodeCount()};
    start.Path = TreePath(doc.NodeAt(query.Path));
    TSearchParams params{MasksOfFilenameField(query.Filename), query.CombineWithOr, query.Recurse};
    TSearchEngine engine(params, query.Conditions, ShortDateFormat());
    TSearchOutcome outcome = engine.Run(start);
    if (outcome.End == TSearchEnd::Failed) Fail("cannot search: " + OneLine(outcome.FailureReason));
    return outcome;
}

} // namespace dexorin::cli

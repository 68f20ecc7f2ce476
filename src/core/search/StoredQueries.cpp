/*
 * Saves, loads, lists and deletes named search set-ups as keys of the one "Templates" section of a
 * TIniFile, each key made of "|"-separated parts that LoadQuery splits apart again. SaveQuery
 * checks the name, builds every key and value, trial-writes them into a scratch TIniFile, and only
 * then calls DeleteQuery and writes into the real one. The ini passed in is the only shared state.
 * The rest makes the captions and fresh conditions that the condition list shows.
 */
#include "core/search/StoredQueries.h"

#include "core/catalog/FileObject.h"
#include "core/settings/Columns.h"

#include <span>

namespace dexorin {
namespace {

// Splits at every "|" and keeps empty parts, so "a||b" gives "a", "", "b" and a key without "|"
// gives one part; the parts view into key and are valid only while key lives.
std::vector<std::string_view> SplitKey(std::string_view key)
{
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t bar = key.find('|', from);
        parts.push_back(
            key.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
        if (bar == std::string_view::npos) return parts;
        from = bar + 1;
    }
}

// Everything before the first "|", or the whole key when it has none.
std::string_view NamePart(std::string_view key)
{
    return key.substr(0, key.find('|'));
}

std::string Key(std::string_view name, std::string_view field)
{
    return std::string(name) + "|" + std::string(field);
}

// For name "Q", position 2, kind 0, Code "C" and field "Value" this gives "Q|2|0|C|Value", the
// kind written as its decimal number.
std::string ConditionKey(std::string_view name, std::size_t i, const TSearchCondition& c,
                         std::string_view field)
{
    return std::string(name) + "|" + std::to_string(i) + "|" + std::to_string(c.Kind) + "|" + c.Code + "|" +
           std::string(field);
}

// The keys of one condition, in the order they are written.
std::vector<std::pair<std::string, std::string>> ConditionValues(std::string_view name, std::size_t i,
                                                                 const TSearchCondition& c)
{
    const auto key = [&](std::string_view field) { return ConditionKey(name, i, c, field); };
    switch (c.Kind) {
    case ckFileSize:
        // All 64 bits: a limit of 5 GBytes in bytes must not come back as its low 32 bits.
        return {{key("Relation"), std::to_string(c.Relation)},
                {key("Units"), std::to_string(c.Units)},
                {key("Value"), std::to_string(c.Value)}};
    case ckFileDate:
        return {{key("DateFrom"), c.DateFrom}, {key("DateTo"), c.DateTo}};
    case ckComments:
        return {{key("Text"), c.Text}};
    case ckFileInfo:
        return {{key("Relation"), std::to_string(c.Relation)}, {key("Value"), c.Text}};
    // A condition of any other kind writes no keys, so it is not saved; its position number is
    // still used up.
    default:
        return {};
    }
}

// Also rejects names of only spaces and tabs; "=", line breaks and a leading "[" or ";" would not
// read back as a key of an INI line.
bool IsWritableName(std::string_view name)
{
    // "|" separates the parts of a key: a name holding one would read back as another name.
    return !name.empty() && name.find_first_of("=|\r\n") == std::string_view::npos && name.front() != '[' &&
           name.front() != ';' && name.find_first_not_of(" \t") != std::string_view::npos;
}

// "Value" is a 64-bit number only for size conditions and text otherwise; unknown field names are
// ignored. A missing key gives 0 or an empty text, and a missing date gives todayText.
void ReadField(TSearchCondition& c, std::string_view field, const TIniFile& ini, const std::string& key,
               std::string_view todayText)
{
    if (field == "Relation")
        c.Relation = ini.ReadInteger(kTemplatesSection, key, 0);
    else if (field == "Units")
        c.Units = ini.ReadInteger(kTemplatesSection, key, 0);
    else if (field == "Value" && c.Kind == ckFileSize)
        c.Value = ini.ReadInt64(kTemplatesSection, key, 0);
    else if (field == "Value")
        c.Text = ini.ReadString(kTemplatesSection, key, "");
    else if (field == "DateFrom")
        c.DateFrom = ini.ReadString(kTemplatesSection, key, todayText);
    else if (field == "DateTo")
        c.DateTo = ini.ReadString(kTemplatesSection, key, todayText);
    else if (field == "Text")
        c.Text = ini.ReadString(kTemplatesSection, key, "");
}

} // namespace

Status SaveQuery(TIniFile& ini, std::string_view name, const TStoredQuery& query)
{
    if (!IsWritableName(name))
        return Status::Fail("A query name cannot be empty or hold \"=\", \"|\" or a line break.");
    // The four header keys come first; the condition keys follow in condition order.
    std::vector<std::pair<std::string, std::string>> values{
        {Key(name, "Filename"), query.Filename},
        {Key(name, "Path"), query.Path},
        {Key(name, "Recurse"), query.Recurse ? "1" : "0"},
        {Key(name, "Combinewith"), query.CombineWithOr ? "1" : "0"},
    };
    for (std::size_t i = 0; i < query.Conditions.size(); ++i)
        for (auto& kv : ConditionValues(name, i, query.Conditions[i]))
            values.push_back(std::move(kv));
    // Every value must be storable before the old query goes.
    TIniFile probe;
    for (const auto& [key, value] : values)
        if (!probe.WriteString(kTemplatesSection, key, value))
            return Status::Fail("The query value of \"" + key + "\" cannot be stored.");
    // A query saved over an older one replaces it whole: conditions the older one had beyond the
    // new ones would otherwise be loaded with it.
    DeleteQuery(ini, name);
    // Writing happens after DeleteQuery, so the keys land at the end of the section.
    for (const auto& [key, value] : values)
        if (!ini.WriteString(kTemplatesSection, key, value))
            return Status::Fail("The query value of \"" + key + "\" cannot be stored.");
    return Status::Ok();
}

std::optional<TStoredQuery> LoadQuery(const TIniFile& ini, std::string_view name, std::string_view todayText)
{
    // When the section exists but holds no key of name, the result is a query with every default
    // value, not nullopt.
    if (!ini.SectionExists(kTemplatesSection)) return std::nullopt;
    TStoredQuery q;
    q.Filename = ini.ReadString(kTemplatesSection, Key(name, "Filename"), "");
    q.Path = ini.ReadString(kTemplatesSection, Key(name, "Path"), kDefaultLookInPath);
    q.Recurse = ini.ReadBool(kTemplatesSection, Key(name, "Recurse"), true);
    q.CombineWithOr = ini.ReadBool(kTemplatesSection, Key(name, "Combinewith"), false);
    // Positions are written by std::to_string of an unsigned index and never read "-1", so the
    // first matching key always opens a condition and back() below is never taken on an empty
    // list.
    std::string previous = "-1";
    for (const std::string& key : ini.Keys(kTemplatesSection)) {
        const std::vector<std::string_view> parts = SplitKey(key);
        // Header keys such as "Q|Filename" have two parts and are skipped here; the name is
        // compared ignoring case.
        if (parts.size() <= 2 || !SameTextIgnoringCase(parts[0], name)) continue;
        const std::string_view kind = parts[2];
        if (kind.size() != 1 || kind[0] < '0' || kind[0] > '3') continue;
        // Keys "Q|0|0|C|Relation", "Q|0|0|C|Units" and "Q|1|1|D|DateFrom" in a row give two
        // conditions, the first filled by two keys.
        if (parts[1] != previous) {
            TSearchCondition c;
            c.Kind = static_cast<std::uint8_t>(kind[0] - '0');
            c.Code = parts.size() > 3 ? std::string(parts[3]) : std::string();
            q.Conditions.push_back(std::move(c));
        }
        // A key with only four parts opens a condition without reading a value.
        if (parts.size() > 4) ReadField(q.Conditions.back(), parts[4], ini, key, todayText);
        previous = parts[1];
    }
    return q;
}

// Names are compared exactly, case included, unlike LoadQuery and DeleteQuery, so "Q" and "q" keys
// in a row list twice.
std::vector<std::string> StoredQueryNames(const TIniFile& ini)
{
    std::vector<std::string> names;
    std::string_view previous;
    // Needed because previous starts empty and would otherwise match an empty name part of a key
    // that begins with "|".
    bool first = true;
    // Kept in a named local because previous is a view into one of these strings and must stay
    // valid into the next iteration.
    const std::vector<std::string> keys = ini.Keys(kTemplatesSection);
    for (const std::string& key : keys) {
        const std::string_view name = NamePart(key);
        if (first || name != previous) names.emplace_back(name);
        previous = name;
        first = false;
    }
    return names;
}

std::string StoredQueryFilename(const TIniFile& ini, std::string_view name)
{
    return ini.ReadString(kTemplatesSection, Key(name, "Filename"), "");
}

// The key list is taken before any deletion, so deleting does not disturb the walk; removed counts
// each deletion, repeats included.
std::size_t DeleteQuery(TIniFile& ini, std::string_view name)
{
    std::size_t removed = 0;
    for (const std::string& key : ini.Keys(kTemplatesSection))
        if (SameTextIgnoringCase(NamePart(key), name))
            while (ini.DeleteKey(kTemplatesSection, key))
                ++removed; // a key may be repeated
    return removed;
}

void DeleteAllQueries(TIniFile& ini)
{
    for (const std::string& key : ini.Keys(kTemplatesSection))
        while (ini.DeleteKey(kTemplatesSection, key)) {
        }
}

// Codes are unique in the table, so at most one column matches; a matching column whose group has
// no menu entry gives an empty caption.
std::string InfoConditionCaption(std::string_view code, const std::vector<std::string>* infoCaptions)
{
    static constexpr std::pair<std::string_view, std::string_view> kMenus[] = {
        {"Audio", "Audio File Information"},
        {"Video", "Video File Information"},
        {"Executables", "Executable File Information"},
        {"Images", "Image File Information"},
    };
    const std::span<const TInfoColumn> columns = InfoColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].Code != code) continue;
        // Translations are taken by table position, so infoCaptions must follow the table order; a
        // list shorter than i falls back to the English text.
        if (infoCaptions && i < infoCaptions->size()) return (*infoCaptions)[i];
        for (const auto& [group, menu] : kMenus)
            if (group == columns[i].Group) return std::string(menu) + " - " + std::string(columns[i].Caption);
    }
    return {};
}

std::string ConditionCaption(const TSearchCondition& condition, const TMessageTable& messages,
                             const std::vector<std::string>* infoCaptions)
{
    switch (condition.Kind) {
    case ckFileSize:
        return messages.Message("STR_FILESIZE");
    case ckFileDate:
        return messages.Message("STR_FILEDATE");
    case ckComments:
        return messages.Message("STR_WORDORPHRASE");
    default:
        break;
    }
    // Reached for information conditions and for any kind the switch does not name.
    const std::string& code = condition.Code;
    if (code.empty()) return {};
    if (const std::string caption = InfoConditionCaption(code, infoCaptions); !caption.empty())
        return caption;
    std::string caption = code;
    // Only the first separator is replaced: "P\x11F" gives "P - F".
    const std::size_t sep = caption.find(kPluginKeySeparator);
    if (sep != std::string::npos) caption.replace(sep, 1, " - ");
    return caption;
}

// Size, date and comments conditions take the current language's message as Code; any kind the
// switch does not name keeps Code empty.
TSearchCondition NewCondition(TConditionKind kind, const TMessageTable& messages, std::string_view infoCode,
                              std::string_view todayText)
{
    TSearchCondition c;
    c.Kind = kind;
    switch (kind) {
    case ckFileSize:
        c.Code = messages.Message("STR_FILESIZE");
        break;
    case ckFileDate:
        c.Code = messages.Message("STR_FILEDATE");
        c.DateFrom = c.DateTo = std::string(todayText);
        break;
    case ckComments:
        c.Code = messages.Message("STR_WORDORPHRASE");
        break;
    case ckFileInfo:
        c.Code = std::string(infoCode);
        break;
    }
    return c;
}

} // namespace dexorin

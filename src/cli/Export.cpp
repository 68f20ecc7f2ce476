#include "cli/Export.h"

#include "cli/Text.h"
#include "core/scan/info/InfoNames.h"
#include "core/util/Text.h"
#include "core/util/Unicode.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace dexorin::cli {

namespace {
// A hostile catalog may hold millions of distinct keys; labels are for the usual few hundred.
constexpr std::size_t kMaxLabelledKeys = 100000;

std::string Quoted(std::string_view utf8)
{
    return nlohmann::json(std::string(utf8)).dump();
}

std::string DoubleText(double value)
{
    return nlohmann::json(value).dump(); // shortest text that reads back as the same double
}

void Field(std::ostream& out, std::string_view name, const std::string& jsonValue)
{
    out << ',' << Quoted(name) << ':' << jsonValue;
}

void WriteVolumeFields(std::ostream& out, const TFileObject& o)
{
    if (!o.VolumeLabel().empty()) Field(out, "volume_label", JsonText(o.VolumeLabel()));
    if (!o.SerialNumber().empty()) Field(out, "serial_number", JsonText(o.SerialNumber()));
    if (!o.FileSystem().empty()) Field(out, "file_system", JsonText(o.FileSystem()));
    if (o.DriveType() != 0) Field(out, "drive_type", std::to_string(o.DriveType()));
    if (o.DiskSize() != 0) Field(out, "disk_size", std::to_string(o.DiskSize()));
    if (o.DiskFree() != 0) Field(out, "disk_free", std::to_string(o.DiskFree()));
}

void WriteInfo(std::ostream& out, const TFileObject& o, std::set<std::string>& keys)
{
    out << ",\"info\":{";
    bool first = true;
    for (const TInfoValue& v : o.Info()) {
        out << (first ? "" : ",") << JsonKey(v.Key) << ':' << JsonText(v.Value);
        first = false;
        if (keys.size() < kMaxLabelledKeys) keys.emplace(v.Key);
    }
    out << '}';
}

// Everything of the object up to (not including) its children.
void WriteObjectFields(std::ostream& out, const TFileObject& o, std::set<std::string>& keys)
{
    out << "{\"kind\":" << Quoted(KindName(o.Kind));
    Field(out, "name", JsonText(o.Name()));
    Field(out, "display_name", JsonText(o.DisplayName()));
    Field(out, "path", JsonText(o.Path()));
    Field(out, "size", std::to_string(o.Size));
    Field(out, "date", Quoted(IsoDateText(o.Date)));
    Field(out, "date_ole", DoubleText(o.Date));
    Field(out, "attributes", std::to_string(o.Attributes));
    Field(out, "in_archive", o.InArchive ? "true" : "false");
    Field(out, "comment", JsonText(o.Comment()));
    Field(out, "bookmark", JsonText(o.Bookmark()));
    WriteVolumeFields(out, o);
    WriteInfo(out, o, keys);
}

// Pre-order walk without recursion: a hostile catalog may nest deeper than the stack allows.
void WriteTree(std::ostream& out, const TFileObject& root, std::set<std::string>& keys)
{
    struct Frame {
        const TFileObject* Object;
        std::size_t Next;
    };
    std::vector<Frame> stack;
    const auto open = [&](const TFileObject& o) {
        WriteObjectFields(out, o, keys);
        if (!o.Children) {
            out << ",\"children\":null}";
            return;
        }
        out << ",\"children\":[";
        stack.push_back({&o, 0});
    };
    open(root);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.Next == top.Object->Children->size()) {
            out << "]}";
            stack.pop_back();
            continue;
        }
        if (top.Next > 0) out << ',';
        out << '\n';
        open(*(*top.Object->Children)[top.Next++]);
    }
}

// What each Info key that occurs means to a reader: "003": {"label": "Duration", "name":
// "audio.duration"}; a plug-in's field is labelled "plugin.wdx:Field".
void WriteInfoLabels(std::ostream& out, const std::set<std::string>& keys)
{
    out << ",\n\"info_labels\":{";
    bool first = true;
    for (const std::string& key : keys) {
        out << (first ? "" : ",") << JsonKey(key) << ":{\"label\":" << JsonText(InfoKeyLabel(key))
            << ",\"name\":" << JsonText(InfoKeyName(key)) << '}';
        first = false;
    }
    out << '}';
}

void WritePlugins(std::ostream& out, const TCatalog& catalog)
{
    out << ",\"plugins\":[";
    for (std::size_t i = 0; i < catalog.PluginList.size(); ++i) {
        const TPluginEntry& p = catalog.PluginList[i];
        out << (i ? "," : "") << "{\"name\":" << JsonText(p.Name) << ",\"fields\":[";
        for (std::size_t k = 0; k < p.Fields.size(); ++k) {
            const TPluginEntry& f = p.Fields[k];
            out << (k ? "," : "") << "{\"name\":" << JsonText(f.Name) << ",\"key\":" << JsonText(f.Key)
                << ",\"type\":" << static_cast<int>(f.FieldType) << ",\"id\":" << f.Id << '}';
        }
        out << "]}";
    }
    out << ']';
}

void WriteBookmarks(std::ostream& out, const TCatalog& catalog)
{
    out << ",\"bookmarks\":[";
    for (std::size_t i = 0; i < catalog.Bookmarks.size(); ++i) {
        const std::string& line = catalog.Bookmarks[i];
        const std::size_t eq = line.find('=');
        out << (i ? "," : "") << "{\"name\":" << JsonText(std::string_view(line).substr(0, eq))
            << ",\"path\":" << JsonText(eq == std::string::npos ? "" : std::string_view(line).substr(eq + 1))
            << '}';
    }
    out << ']';
}

std::string CsvCell(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

std::string InfoCell(const TFileObject& o)
{
    std::string cell;
    for (const TInfoValue& v : o.Info()) {
        if (!cell.empty()) cell += '\n';
        cell += EscapeLine(v.Key) + "=" + EscapeLine(v.Value);
    }
    return cell;
}

std::string OleText(double date)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", date);
    return buffer;
}

// A cell that a spreadsheet would run as a formula ("=", "+", "-", "@", or a tab or carriage
// return before one) is given a leading "'", which spreadsheets show as text.
std::string SpreadsheetSafe(std::string_view text)
{
    if (text.empty() || std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos)
        return std::string(text);
    return "'" + std::string(text);
}

void WriteCsvRow(std::ostream& out, const TFileObject& o, std::size_t id, std::size_t parentId,
                 std::size_t level, const std::string& location, bool spreadsheetSafe)
{
    const auto CsvCell = [spreadsheetSafe](std::string_view text) {
        return spreadsheetSafe ? dexorin::cli::CsvCell(SpreadsheetSafe(text)) : dexorin::cli::CsvCell(text);
    };
    const std::string cells[] = {std::to_string(id),
                                 parentId ? std::to_string(parentId) : "",
                                 std::to_string(level),
                                 CsvCell(location),
                                 std::string(KindName(o.Kind)),
                                 CsvCell(o.Name()),
                                 CsvCell(o.DisplayName()),
                                 CsvCell(o.Path()),
                                 std::to_string(o.Size),
                                 IsoDateText(o.Date),
                                 OleText(o.Date),
                                 std::to_string(o.Attributes),
                                 o.InArchive ? "1" : "0",
                                 CsvCell(o.Comment()),
                                 CsvCell(o.Bookmark()),
                                 CsvCell(o.VolumeLabel()),
                                 CsvCell(o.SerialNumber()),
                                 CsvCell(o.FileSystem()),
                                 std::to_string(o.DriveType()),
                                 std::to_string(o.DiskSize()),
                                 std::to_string(o.DiskFree()),
                                 CsvCell(InfoCell(o))};
    bool first = true;
    for (const std::string& cell : cells) {
        out << (first ? "" : ",") << cell;
        first = false;
    }
    out << "\r\n";
}
} // namespace

std::string_view KindName(TObjectKind kind)
{
    switch (kind) {
    case okCatalog:
        return "catalog";
    case okGroup:
        return "group";
    case okDisk:
        return "disk";
    case okFolder:
        return "folder";
    case okArchive:
        return "archive";
    case okFile:
        return "file";
    default:
        return "none";
    }
}

std::string JsonText(std::string_view text)
{
    if (IsValidUtf8(text)) return Quoted(text);
    return "{\"base64\":\"" + Base64Encode(text) + "\"}";
}

std::string JsonKey(std::string_view key)
{
    if (IsValidUtf8(key) && !key.starts_with("base64:")) return Quoted(key);
    return "\"base64:" + Base64Encode(key) + "\"";
}

void ExportJson(std::ostream& out, const TCatalog& catalog, const TFileObject& root,
                const TExportHeader& header)
{
    out << "{\"format\":\"dexorin-catalog\",\"version\":1";
    Field(out, "file", JsonText(header.FileName));
    Field(out, "author", JsonText(catalog.Author));
    Field(out, "created", Quoted(IsoDateText(catalog.Created)));
    Field(out, "created_ole", DoubleText(catalog.Created));
    Field(out, "protected", catalog.Protected ? "true" : "false");
    Field(out, "encrypted", header.Encrypted ? "true" : "false");
    WritePlugins(out, catalog);
    WriteBookmarks(out, catalog);
    out << ",\"root\":\n";
    std::set<std::string> keys;
    WriteTree(out, root, keys);
    WriteInfoLabels(out, keys);
    out << "}\n";
}

void ExportCsv(std::ostream& out, const TFileObject& root, bool spreadsheetSafe)
{
    out << "id,parent_id,level,location,kind,name,display_name,path,size,date,date_ole,attributes,in_archive,"
           "comment,bookmark,volume_label,serial_number,file_system,drive_type,disk_size,disk_free,info\r\n";
    struct Item {
        const TFileObject* Object;
        std::size_t ParentId;
        std::size_t Level;
        std::string Location;
    };
    std::vector<Item> pending{{&root, 0, 0, ""}};
    std::size_t nextId = 1;
    while (!pending.empty()) {
        Item item = std::move(pending.back());
        pending.pop_back();
        const std::size_t id = nextId++;
        WriteCsvRow(out, *item.Object, id, item.ParentId, item.Level, item.Location, spreadsheetSafe);
        if (!item.Object->Children) continue;
        const std::string below = item.Location.empty()
                                      ? std::string(ObjectCaption(*item.Object))
                                      : item.Location + "\\" + std::string(ObjectCaption(*item.Object));
        const TObjectList& children = *item.Object->Children;
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back({*it, id, item.Level + 1, below});
    }
}

} // namespace dexorin::cli

/*
 * Writes a catalog tree as JSON or CSV through one TExportWriter, object by object. ExportJson
 * writes the header, plugins and bookmarks, then WriteTree walks the tree with an explicit stack.
 * WriteObjectFields writes each object and gathers its Info keys into a set, which WriteInfoLabels
 * turns into info_labels after the walk. ExportCsv walks the tree with its own stack and numbers
 * the objects in pre-order. Texts that are not valid UTF-8 go out as Base64.
 */
#include "cli/Export.h"

#include "cli/ExportWriter.h"
#include "core/scan/info/InfoNames.h"
#include "core/util/Text.h"
#include "core/util/Unicode.h"

#include <set>
#include <vector>

namespace dexorin::cli {

namespace {
// A hostile catalog may hold millions of distinct keys; labels are for the usual few hundred.
constexpr std::size_t kMaxLabelledKeys = 100000;

// A catalog text by the rule of JsonText.
void WriteJsonText(TExportWriter& out, std::string_view text)
{
    // Any text that is not valid UTF-8, such as one holding a lone 0xFF byte, takes the object
    // form below.
    if (IsValidUtf8(text)) {
        out.JsonString(text);
        return;
    }
    out << "{\"base64\":\"" << Base64Encode(text) << "\"}";
}

void WriteJsonKey(TExportWriter& out, std::string_view key)
{
    // A valid key that already begins with "base64:" is encoded too, so a reader may decode every
    // key that has that prefix.
    if (IsValidUtf8(key) && !key.starts_with("base64:")) {
        out.JsonString(key);
        return;
    }
    out << "\"base64:" << Base64Encode(key) << '"';
}

// ,"name": before a value the caller writes; names are plain ASCII.
TExportWriter& Field(TExportWriter& out, std::string_view name)
{
    // The leading comma means a Field must follow a value already written in the same object;
    // "kind" and "version" open their objects so that this holds. The name is not escaped.
    return out << ",\"" << name << "\":";
}

void TextField(TExportWriter& out, std::string_view name, std::string_view text)
{
    WriteJsonText(Field(out, name), text);
}

void WriteVolumeFields(TExportWriter& out, const TFileObject& o)
{
    // Empty texts and zero numbers are left out, so an absent volume field means empty or 0.
    if (!o.VolumeLabel().empty()) TextField(out, "volume_label", o.VolumeLabel());
    if (!o.SerialNumber().empty()) TextField(out, "serial_number", o.SerialNumber());
    if (!o.FileSystem().empty()) TextField(out, "file_system", o.FileSystem());
    if (o.DriveType() != 0) Field(out, "drive_type") << o.DriveType();
    if (o.DiskSize() != 0) Field(out, "disk_size") << o.DiskSize();
    if (o.DiskFree() != 0) Field(out, "disk_free") << o.DiskFree();
}

void WriteInfo(TExportWriter& out, const TFileObject& o, std::set<std::string>& keys)
{
    out << ",\"info\":{";
    bool first = true;
    for (const TInfoValue& v : o.Info()) {
        if (!first) out << ',';
        WriteJsonKey(out, v.Key);
        out << ':';
        WriteJsonText(out, v.Value);
        first = false;
        // The set drops duplicates; once it holds kMaxLabelledKeys keys, new keys are still
        // written here but get no label.
        if (keys.size() < kMaxLabelledKeys) keys.emplace(v.Key);
    }
    out << '}';
}

// Everything of the object up to (not including) its children.
void WriteObjectFields(TExportWriter& out, const TFileObject& o, std::set<std::string>& keys)
{
    // The object is left open: WriteTree writes its children and its closing brace.
    out << "{\"kind\":\"" << KindName(o.Kind) << '"';
    TextField(out, "name", o.Name());
    TextField(out, "display_name", o.DisplayName());
    TextField(out, "path", o.Path());
    Field(out, "size") << o.Size;
    Field(out, "date") << '"';
    out.IsoDate(o.Date);
    out << '"';
    Field(out, "date_ole").JsonNumber(o.Date);
    Field(out, "attributes") << o.Attributes;
    Field(out, "in_archive") << (o.InArchive ? "true" : "false");
    TextField(out, "comment", o.Comment());
    TextField(out, "bookmark", o.Bookmark());
    WriteVolumeFields(out, o);
    WriteInfo(out, o, keys);
}

// Pre-order walk without recursion: a hostile catalog may nest deeper than the stack allows.
void WriteTree(TExportWriter& out, const TFileObject& root, std::set<std::string>& keys)
{
    struct Frame {
        const TFileObject* Object;
        std::size_t Next;
    };
    std::vector<Frame> stack;
    // A leaf (no Children list) closes at once with "children":null. Any other object opens its
    // array and pushes a frame, so an empty list ends up as "children":[].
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
        // Once all children are written, the array and the object close together and the parent's
        // frame resumes.
        if (top.Next == top.Object->Children->size()) {
            out << "]}";
            stack.pop_back();
            continue;
        }
        if (top.Next > 0) out << ',';
        out << '\n';
        // Next advances inside the argument, before open can push a frame; push_back can
        // reallocate and leave top dangling, so top is fetched anew on each turn. A root with two
        // leaves gives its fields and "[", then leaf 0, a comma, leaf 1, then "]}".
        open(*(*top.Object->Children)[top.Next++]);
    }
}

// What each Info key that occurs means to a reader: "003": {"label": "Duration", "name":
// "audio.duration"}; a plug-in's field is labelled "plugin.wdx:Field".
void WriteInfoLabels(TExportWriter& out, const std::set<std::string>& keys)
{
    // The set keeps the keys unique and in byte order; WriteJsonKey encodes them as in the info
    // objects, so the two match.
    out << ",\n\"info_labels\":{";
    bool first = true;
    for (const std::string& key : keys) {
        if (!first) out << ',';
        WriteJsonKey(out, key);
        out << ":{\"label\":";
        WriteJsonText(out, InfoKeyLabel(key));
        out << ",\"name\":";
        WriteJsonText(out, InfoKeyName(key));
        out << '}';
        first = false;
    }
    out << '}';
}

void WritePlugins(TExportWriter& out, const TCatalog& catalog)
{
    out << ",\"plugins\":[";
    for (std::size_t i = 0; i < catalog.PluginList.size(); ++i) {
        const TPluginEntry& p = catalog.PluginList[i];
        out << (i ? "," : "") << "{\"name\":";
        WriteJsonText(out, p.Name);
        out << ",\"fields\":[";
        for (std::size_t k = 0; k < p.Fields.size(); ++k) {
            const TPluginEntry& f = p.Fields[k];
            out << (k ? "," : "") << "{\"name\":";
            WriteJsonText(out, f.Name);
            out << ",\"key\":";
            WriteJsonText(out, f.Key);
            // The value is cast to int so that the integral operator<< prints it as a number.
            out << ",\"type\":" << static_cast<int>(f.FieldType) << ",\"id\":" << f.Id << '}';
        }
        out << "]}";
    }
    out << ']';
}

void WriteBookmarks(TExportWriter& out, const TCatalog& catalog)
{
    out << ",\"bookmarks\":[";
    for (std::size_t i = 0; i < catalog.Bookmarks.size(); ++i) {
        const std::string& line = catalog.Bookmarks[i];
        // The line is split at its first '=': "Music=D:\a=b" gives name "Music" and path "D:\a=b".
        // A line without '=' is all name, with an empty path.
        const std::size_t eq = line.find('=');
        out << (i ? "," : "") << "{\"name\":";
        WriteJsonText(out, std::string_view(line).substr(0, eq));
        out << ",\"path\":";
        WriteJsonText(out, eq == std::string::npos ? "" : std::string_view(line).substr(eq + 1));
        out << '}';
    }
    out << ']';
}

// The info cell: "key=value" lines joined by LF, each side with backslash, CR and LF escaped.
void InfoCell(const TFileObject& o, std::string& cell)
{
    cell.clear();
    const auto escaped = [&cell](std::string_view text) {
        for (char c : text) {
            if (c == '\\')
                cell += "\\\\";
            else if (c == '\r')
                cell += "\\r";
            else if (c == '\n')
                cell += "\\n";
            else
                cell += c;
        }
    };
    for (const TInfoValue& v : o.Info()) {
        // A value's own LF is escaped, so each raw LF separates two pairs: key "a" with value "x"
        // LF "y" gives a=x\ny.
        if (!cell.empty()) cell += '\n';
        escaped(v.Key);
        cell += '=';
        escaped(v.Value);
    }
}

// A cell that a spreadsheet would run as a formula ("=", "+", "-", "@", or a tab or carriage
// return before one) is given a leading "'", which spreadsheets show as text.
bool RunsAsFormula(std::string_view text)
{
    // Only the first byte counts, and an empty cell never runs: "-5" does, "5-" does not.
    return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

void WriteCsvRow(TExportWriter& out, const TFileObject& o, std::size_t id, std::size_t parentId,
                 std::size_t level, std::string_view location, bool spreadsheetSafe, std::string& scratch)
{
    const auto text = [&](std::string_view cell) {
        out.CsvCell(cell, spreadsheetSafe && RunsAsFormula(cell));
        out << ',';
    };
    const auto number = [&](auto value) { out << value << ','; };
    number(id);
    // The root's parent id 0 becomes an empty cell; real ids start at 1.
    if (parentId) out << parentId;
    out << ',';
    number(level);
    text(location);
    out << KindName(o.Kind) << ',';
    text(o.Name());
    text(o.DisplayName());
    text(o.Path());
    number(o.Size);
    out.IsoDate(o.Date);
    out << ',';
    out.FullPrecision(o.Date);
    out << ',';
    number(o.Attributes);
    out << (o.InArchive ? "1," : "0,");
    text(o.Comment());
    text(o.Bookmark());
    text(o.VolumeLabel());
    text(o.SerialNumber());
    text(o.FileSystem());
    number(o.DriveType());
    number(o.DiskSize());
    number(o.DiskFree());
    InfoCell(o, scratch);
    // The info cell is checked too, by the first byte of its first key.
    out.CsvCell(scratch, spreadsheetSafe && RunsAsFormula(scratch));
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
    // With no stream, everything stays in the buffer for Take.
    TExportWriter out;
    WriteJsonText(out, text);
    return out.Take();
}

std::string JsonKey(std::string_view key)
{
    TExportWriter out;
    WriteJsonKey(out, key);
    return out.Take();
}

void ExportJson(std::ostream& stream, const TCatalog& catalog, const TFileObject& root,
                const TExportHeader& header)
{
    TExportWriter out(&stream);
    out << "{\"format\":\"dexorin-catalog\",\"version\":1";
    TextField(out, "file", header.FileName);
    TextField(out, "author", catalog.Author);
    Field(out, "created") << '"';
    out.IsoDate(catalog.Created);
    out << '"';
    Field(out, "created_ole").JsonNumber(catalog.Created);
    Field(out, "protected") << (catalog.Protected ? "true" : "false");
    Field(out, "encrypted") << (header.Encrypted ? "true" : "false");
    WritePlugins(out, catalog);
    WriteBookmarks(out, catalog);
    out << ",\"root\":\n";
    std::set<std::string> keys;
    WriteTree(out, root, keys);
    // The keys to label are known only after the walk.
    WriteInfoLabels(out, keys);
    out << "}\n";
}

void ExportCsv(std::ostream& stream, const TFileObject& root, bool spreadsheetSafe)
{
    TExportWriter out(&stream);
    out << "id,parent_id,level,location,kind,name,display_name,path,size,date,date_ole,attributes,in_archive,"
           "comment,bookmark,volume_label,serial_number,file_system,drive_type,disk_size,disk_free,info\r\n";
    struct Item {
        const TFileObject* Object;
        std::size_t ParentId;
        std::size_t Level;
        std::string Location;
    };
    // Items are popped from the back and children are pushed in reverse, so rows follow pre-order
    // and a parent's id is below its children's. A root R holding A (which holds x) and B gives
    // ids R1, A2, x3, B4 and levels 0, 1, 2, 1. A and B get R's caption as location; x gets R's
    // and A's captions joined by "\".
    std::vector<Item> pending{{&root, 0, 0, ""}};
    std::size_t nextId = 1;
    std::string scratch;
    while (!pending.empty()) {
        // The item is moved out before pop_back destroys its slot.
        Item item = std::move(pending.back());
        pending.pop_back();
        const std::size_t id = nextId++;
        WriteCsvRow(out, *item.Object, id, item.ParentId, item.Level, item.Location, spreadsheetSafe,
                    scratch);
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

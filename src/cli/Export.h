#pragma once
// Export of a whole catalog, every stored field kept, as JSON or CSV. Both are written as a
// stream, object by object, so a catalog of millions of objects needs no second copy in memory.
//
// JSON: a document {"format": "dexorin-catalog", "version": 1, header fields, "plugins",
// "bookmarks", "root"}; each object carries kind, name, display_name, path, size, date (ISO 8601,
// UTC), date_ole (the stored OLE Automation date, exact), attributes, in_archive, comment,
// bookmark, the volume fields where set, info (key -> value) and children (null for files).
// Catalog texts are byte strings: a text that is valid UTF-8 is a JSON string; any other text
// becomes {"base64": "<its bytes in Base64>"}. An info key that is not valid UTF-8, or that
// starts with "base64:", is written as "base64:" followed by its bytes in Base64.
//
// CSV (RFC 4180, comma, CRLF): one row per object in tree order, with id, parent_id, level and
// location (the captions above the object joined by "\") so the tree can be rebuilt; texts are
// written as their bytes, unchanged; the info cell holds "key=value" lines joined by LF, with
// backslash, CR and LF inside them written as \\, \r and \n.

#include "core/catalog/Catalog.h"

#include <ostream>
#include <string>
#include <string_view>

namespace dexorin::cli {

struct TExportHeader {
    std::string FileName;
    bool Encrypted = false;
};

void ExportJson(std::ostream& out, const TCatalog& catalog, const TFileObject& root,
                const TExportHeader& header);
// Cells are kept as they are, also those beginning with "=", "+", "-" or "@" that spreadsheets
// would run as formulas; spreadsheetSafe prefixes those text cells with "'".
void ExportCsv(std::ostream& out, const TFileObject& root, bool spreadsheetSafe = false);

// The JSON value of a catalog text, by the rule above.
[[nodiscard]] std::string JsonText(std::string_view text);
// The JSON object key of an info key, by the rule above.
[[nodiscard]] std::string JsonKey(std::string_view key);
// The lower-case name of a kind ("catalog", "group", "disk", "folder", "archive", "file").
[[nodiscard]] std::string_view KindName(TObjectKind kind);

} // namespace dexorin::cli

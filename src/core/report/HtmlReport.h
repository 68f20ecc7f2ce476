#pragma once
// The HTML report: the catalog (from the root, or only the selected object's contents) or the
// search results, written as tables into a template.
//
// The template is copied byte for byte except for "$": "$BD" is replaced by the generated content
// (every time it occurs), and "$" followed by any other two bytes is dropped with them. Every
// text taken from the catalog (captions, names, Info values, paths, headings, column captions) is
// HTML-escaped, because names found on scanned media must not put markup into a report; the
// title and the comments the user typed are written as typed. The report goes to a temporary file
// beside the output and replaces it only when complete, so a failed report never leaves a
// truncated file behind.

#include "core/catalog/FileObject.h"
#include "core/search/SearchResults.h"
#include "core/settings/Columns.h"
#include "core/settings/MessageTable.h"
#include "core/util/Status.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dexorin {

enum class TReportScope { Catalog, SearchResults };

// Which objects of a catalog table are listed (search-result reports list every result).
struct TReportLimits {
    std::vector<std::string> Masks{"*"}; // tested on the caption's extension only (".MP3")
    bool SizeOn = false;
    std::int32_t SizeRelation = 0; // 0 more, 1 less, 2 equal, 3 not equal
    std::int64_t SizeValue = 0;    // bytes
    bool DateOn = false;
    double DateFrom = 0, DateTo = 0;  // local date-times; listed when strictly between
    bool ExcludeHidden = false;       // regular files with the hidden or system bit
    bool ExcludeEmptyFolders = false; // rows of containers without contents
};

// The "FormatSize" and "SizeFormat" settings of a list.
struct TReportSizeFormat {
    bool FormatSize = false;
    int SizeFormat = 0; // the unit of SizeText
};

struct TReportRequest {
    std::string TemplatePath;
    std::string OutputPath; // "-" writes to standard output
    std::string Title;      // HTML in the heading, as typed; escaped in <TITLE>
    std::string Comments;   // written as typed, line breaks kept
    bool CommentsFirst = false;
    TReportScope Scope = TReportScope::Catalog;
    int Depth = -1; // -1 unlimited, 0 the selected object only, N levels
    TReportLimits Limits;
    TColumnSet Columns;               // the results list's set; Visible = included
    TReportSizeFormat FileListSize;   // catalog tables
    TReportSizeFormat SearchListSize; // the results table
    std::string HomePage;             // footer link; empty: the message STR_HOMEPAGE
    std::string ResultsCaption = " Search Results ";
};

// What a report is made of. Catalog reports need Root (with RootCaption) and, for Depth 0,
// Selected (with SelectedCaption); search-result reports need Results.
struct TReportSource {
    const TFileObject* Root = nullptr;
    std::string RootCaption;
    const TFileObject* Selected = nullptr;
    std::string SelectedCaption;
    const TSearchResults* Results = nullptr;
};

// Link numbers of the objects that can have a table (every kind but regular files), kept beside
// the objects. Numbers run 2, 3, ... in pre-order from the contents of the start, wrapping at
// 65536; objects below the depth are not numbered (Depth 0 numbers nothing). The start's own
// heading carries 1; a container without a number links to 0.
using TLinkNumbers = std::unordered_map<const TFileObject*, std::uint16_t>;
[[nodiscard]] TLinkNumbers NumberObjects(const TFileObject& start, int depth);

// text with "&", "<", ">", '"' and "'" escaped, as UTF-8: text that is not valid UTF-8 is read as
// Windows-1252 first, so a report is valid UTF-8 whatever bytes a name holds.
[[nodiscard]] std::string HtmlEscape(std::string_view text);

// A template of the report dialog: its name (the file name before the first ".") and path.
struct TReportTemplate {
    std::string Name;
    std::string Path;
    friend bool operator==(const TReportTemplate&, const TReportTemplate&) = default;
};
// The regular files of folder whose names end in ".htm" (any letter case), sorted by file name;
// empty when the folder cannot be read.
[[nodiscard]] std::vector<TReportTemplate> ListReportTemplates(const std::string& folder);

// Writes the report of request.Scope from source into request.OutputPath through
// request.TemplatePath. Fails with the reason when the template cannot be read, ends in a "$"
// without two bytes after it, the output cannot be written, or the source lacks what the scope
// needs; the output path is then left as it was.
[[nodiscard]] Status WriteReport(const TReportRequest& request, const TReportSource& source,
                                 const TMessageTable& messages);

} // namespace dexorin

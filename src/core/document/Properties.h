#pragma once
// The Properties dialog without its widgets: which object (or objects) it is about, every text
// its pages show, and what OK changes.
//
// One object: the caption (editable but for the catalog root, and in read-only mode but for
// groups), its location, its comment; for disks, folders, archives and files the data of the
// volume it was scanned from ("Volume Info"), and for folders, archives and files their file
// data ("File Info") and their information values ("Summary"). Several selected rows: only the
// caption "Selected %d objects" (read-only), the location and one comment for all.

#include "core/browse/BrowseModel.h"
#include "core/settings/MessageTable.h"

#include <functional>
#include <string>
#include <vector>

namespace dexorin {

// What the dialog is about, taken from the selection when it opens.
struct TPropertiesSubject {
    TActionContext Context = acTree;
    PFileObject Object = nullptr;      // one object; nullptr for several
    std::vector<PFileObject> Objects;  // several selected rows (Object is nullptr)
    const TTreeNode* Node = nullptr;   // the node whose place the location names
    const TTreeNode* Listed = nullptr; // the node listing Object (contents and results), else nullptr
    std::string Location;              // tree path of the place; "Different Paths" is decided by the view
    TObjectList Siblings;              // the list Object's caption must be unique in
    long Index = -1;                   // Object's own position in Siblings
};
// The subject for context 1 (the selected node), 2 (the contents list: the focused row when one
// row is selected, else the selected rows) or 3 (the search results, likewise). Nothing selected
// gives neither Object nor Objects.
[[nodiscard]] TPropertiesSubject PropertiesSubject(const TBrowseModel& model, TActionContext context,
                                                   const TBrowseSelection& selection,
                                                   const TSearchResults& results);

// One row of the Summary page: a category ("Internal Info", a plug-in's name) or a caption with
// its value.
struct TSummaryRow {
    bool Category = false;
    std::string Caption;
    std::string Value;
    friend bool operator==(const TSummaryRow&, const TSummaryRow&) = default;
};

struct TPropertiesView {
    std::string Title;
    std::string Caption;
    bool CaptionReadOnly = false;
    std::string Location;
    std::string Comment;
    bool CommentReadOnly = false; // read-only mode changes nothing
    bool FileInfo = false;        // the "File Info" page is shown
    bool VolumeInfo = false;      // the "Volume Info" page is shown
    bool Summary = false;         // the "Summary" page is shown
    // File Info
    std::string Path, Type, Size, Modified;
    std::uint16_t Attributes = 0;
    // Volume Info
    std::string VolumeLabel, SerialNumber, DriveType, FileSystem, TotalSpace, UsedSpace, FreeSpace;
    std::vector<TSummaryRow> SummaryRows;
};

// The system's name for the type of a file name ("MP3 audio"); empty when it has none.
using TFileTypeName = std::function<std::string(std::string_view name)>;

[[nodiscard]] TPropertiesView DescribeProperties(const TPropertiesSubject& subject,
                                                 const TMessageTable& messages, bool readOnly,
                                                 const TFileTypeName& fileTypeName);

// The Summary rows of an Info list. Information codes take their caption from the message table,
// or from their column title when the table has none.
[[nodiscard]] std::vector<TSummaryRow> SummaryRows(const TFileObject& object, const TMessageTable& messages);

// "%s Gb (%s Bytes)" of a size: gigabytes with two decimals and the bytes with separators.
[[nodiscard]] std::string DiskSpaceText(std::int64_t bytes, const TMessageTable& messages);

// What OK was given.
struct TPropertiesEdit {
    std::string Caption;
    std::string Comment;
    bool CommentEdited = false; // several objects: only an edited comment replaces theirs
};
// OK: one object takes the comment and, when the caption changed (and may change), a caption
// unique among its siblings (its Name when the field is empty); several objects take the comment
// when it was edited. Marks the catalog modified when anything changed.
TBrowseChange ApplyProperties(TBrowseModel& model, const TPropertiesSubject& subject,
                              const TPropertiesView& shown, const TPropertiesEdit& edit);

} // namespace dexorin

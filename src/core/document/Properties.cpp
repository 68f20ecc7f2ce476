/*
 * Turns a browse selection into the Properties dialog's data, and the dialog's OK back into the
 * model. PropertiesSubject records which object or objects the dialog is about, together with the
 * list its caption must stay unique in. DescribeProperties derives every text and which pages show
 * from that subject and the message table. ApplyProperties writes the edited comment and caption
 * back and reports which views must refresh. The subject built when the dialog opens must be
 * passed unchanged at OK, because ApplyProperties relies on its Siblings and Index.
 */
#include "core/document/Properties.h"

#include "core/browse/CatalogTree.h"
#include "core/browse/MediaPaths.h"
#include "core/scan/info/InfoNames.h"
#include "core/util/Format.h"
#include "core/util/Text.h"

#include <algorithm>
#include <cstdio>

namespace dexorin {

namespace {
std::string Fill(std::string_view text, std::initializer_list<std::string_view> values)
{
    return FillPlaceholders(text, values, TPlaceholders::StringsAndNumbers);
}

// The caption of a search result must not clash with the other results nor with its siblings.
void AddSiblings(TPropertiesSubject& s)
{
    // Tree siblings are appended after the result rows, so Index still names the object's row
    // while its caption is checked against both lists. The object itself is left out, so it never
    // clashes with its own entry.
    if (s.Object && s.Object->Parent && s.Object->Parent->Children)
        for (PFileObject sibling : *s.Object->Parent->Children)
            if (sibling != s.Object) s.Siblings.push_back(sibling);
}

void OneRow(TPropertiesSubject& s, PFileObject object)
{
    s.Object = object;
    // An object without a parent list keeps Siblings empty and Index at -1.
    if (object && object->Parent && object->Parent->Children) {
        s.Siblings = *object->Parent->Children;
        s.Index = IndexInParent(object);
    }
}

// Where a listed object lives on its medium.
std::string ObjectPath(const TPropertiesSubject& s)
{
    // The listing node's location is used when it gives one. Otherwise the path is the node's real
    // path, or the object's bare name when there is no node. Callers must pass a subject whose
    // Object is set.
    if (s.Listed)
        if (const auto location = ListedObjectLocation(s.Listed, s.Object)) return location->Path;
    return s.Node ? RealPath(s.Node) : std::string(s.Object->Name());
}

// The object whose disk data the Volume Info page shows: the object itself when it has a Path,
// else its medium's owner.
const TFileObject* VolumeOf(const TPropertiesSubject& s)
{
    // The fallback goes from the object, to the owner of its medium as seen from the listing node,
    // to the data of the medium root above the tree node. A nullptr leaves every Volume Info field
    // empty.
    if (!s.Object->Path().empty()) return s.Object;
    if (s.Listed)
        if (const auto location = ListedObjectLocation(s.Listed, s.Object); location && location->Owner)
            return location->Owner;
    const TTreeNode* root = s.Node ? MediaRoot(s.Node) : nullptr;
    return root ? root->Data : nullptr;
}

std::string TypeText(const TFileObject& o, const TMessageTable& messages, const TFileTypeName& fileTypeName)
{
    // The order is: folders always get the folder text; then the system's type name, when given
    // and not empty; then the bare name, when it has no extension or ends in a dot. Otherwise the
    // extension in upper case fills STR_FILEWITHNAME, so "song.mp3" gives "MP3".
    if (o.Kind == okFolder) return messages.Message("STR_FOLDER");
    if (fileTypeName)
        if (std::string name = fileTypeName(o.Name()); !name.empty()) return name;
    const std::string_view name = o.Name();
    const std::size_t dot = ExtensionDot(name);
    if (dot == std::string_view::npos || dot + 1 == name.size()) return std::string(name);
    return Fill(messages.Message("STR_FILEWITHNAME"), {UpperAscii(name.substr(dot + 1))});
}
} // namespace

TPropertiesSubject PropertiesSubject(const TBrowseModel& model, TActionContext context,
                                     const TBrowseSelection& selection, const TSearchResults& results)
{
    TPropertiesSubject s;
    s.Context = context;
    s.Node = selection.Node;
    // The location starts as the tree path of the selected node; in the results context it is
    // later replaced by the result's own path.
    s.Location = TreePath(selection.Node);
    if (context == acTree) {
        if (selection.Node) OneRow(s, selection.Node->Data);
    } else if (context == acContents) {
        // More than one selected row gives the several-objects form. Otherwise the focused item is
        // used, or the first selected item when nothing has focus, and the contents node becomes
        // Listed. No row at all leaves the subject empty.
        if (selection.SelectedItems.size() > 1) {
            s.Objects = selection.SelectedItems;
        } else if (PFileObject o = selection.FocusedItem             ? selection.FocusedItem
                                   : selection.SelectedItems.empty() ? nullptr
                                                                     : selection.SelectedItems.front()) {
            OneRow(s, o);
            s.Listed = selection.Node;
        }
    } else if (selection.SelectedResults.size() > 1) {
        // Rows past the end of the results are skipped, not read.
        for (std::size_t row : selection.SelectedResults)
            if (row < results.size()) s.Objects.push_back(results.Object(row));
    } else if (selection.FocusedResult >= 0 && std::size_t(selection.FocusedResult) < results.size()) {
        // A focused result in range is treated as one object: its siblings are all result rows
        // plus its tree siblings, and its index is its row. Its node is looked up by path with "\"
        // as separator; when none is found, Node and Listed stay null.
        const std::size_t row = std::size_t(selection.FocusedResult);
        s.Object = results.Object(row);
        s.Siblings = results.Objects();
        s.Index = long(row);
        AddSiblings(s);
        s.Location = results.PathOf(row);
        s.Listed = FindNodeByPath(s.Location, '\\', model.Tree);
        s.Node = s.Listed;
    }
    return s;
}

std::string DiskSpaceText(std::int64_t bytes, const TMessageTable& messages)
{
    char gigabytes[64];
    // The bytes are divided by 2^30 and printed with two decimals: 1610612736 bytes give "1.50".
    // The dot is then swapped for the configured decimal separator, for example "1,50".
    std::snprintf(gigabytes, sizeof gigabytes, "%.2f", double(bytes) / 1073741824.0);
    std::string gb = gigabytes;
    std::replace(gb.begin(), gb.end(), '.', FormatSettings().DecimalSeparator);
    // "#,##" leaves nothing for 0.
    return Fill(messages.Message("STR_DISKGB"), {gb, bytes ? FormatThousands(bytes) : std::string()});
}

std::vector<TSummaryRow> SummaryRows(const TFileObject& object, const TMessageTable& messages)
{
    std::vector<TSummaryRow> rows;
    // An object without an info list gives no rows at all.
    if (!object.HasInfoList()) return rows;
    std::string category;
    bool internal = false;
    for (const TInfoValue& v : object.Info()) {
        const std::size_t separator = v.Key.find(kPluginKeySeparator);
        // A key longer than three bytes that holds the plug-in separator starts or continues that
        // plug-in's category. Keys of three bytes or fewer count as internal even when they hold
        // the separator.
        if (v.Key.size() > 3 && separator != std::string::npos) {
            const std::string plugin = v.Key.substr(0, separator);
            // A new heading is added whenever the plug-in name differs from the last one, or when
            // internal rows came just before.
            if (plugin != category || internal) {
                rows.push_back({true, plugin, {}});
                category = plugin;
                internal = false;
            }
            rows.push_back({false, v.Key.substr(separator + 1), v.Value});
            continue;
        }
        // The Internal Info heading is added once, and only while no plug-in heading has come yet.
        // A plain key met after plug-in rows stays under that plug-in, with its raw key as
        // caption.
        if (category.empty() && !internal) {
            rows.push_back({true, messages.Message("STR_INTINFO"), {}});
            internal = true;
        }
        std::string caption = v.Key;
        // Internal keys take their caption from the message table, or from InfoKeyLabel when the
        // table has no text for the key.
        if (internal) {
            caption = messages.Message(v.Key);
            if (caption.empty()) caption = InfoKeyLabel(v.Key);
        }
        rows.push_back({false, caption, v.Value});
    }
    return rows;
}

TPropertiesView DescribeProperties(const TPropertiesSubject& s, const TMessageTable& messages, bool readOnly,
                                   const TFileTypeName& fileTypeName)
{
    TPropertiesView v;
    v.Location = s.Location;
    v.CommentReadOnly = readOnly;
    // With no single object, the several-objects form is used, and its caption can never be
    // edited. In the results context the rows may come from several places, so the location shows
    // the Different Paths text.
    if (!s.Object) {
        v.Title = messages.Message("STR_PROPERTIESSINGLE");
        v.Caption = Fill(messages.Message("STR_SELOBJECTS"), {std::to_string(s.Objects.size())});
        v.CaptionReadOnly = true;
        if (s.Context == acResults) v.Location = messages.Message("STR_DIFFERENTPATHS");
        return v;
    }
    const TFileObject& o = *s.Object;
    v.Title = Fill(messages.Message("STR_PROPERTIES"), {ObjectCaption(o)});
    v.Caption = ObjectCaption(o);
    v.Comment = o.Comment();
    // Catalog roots and groups show only the title, caption and comment. The root's caption is
    // never editable; a group's caption is editable only outside read-only mode.
    if (o.Kind == okCatalog || o.Kind == okGroup) {
        v.CaptionReadOnly = o.Kind == okCatalog || readOnly;
        return v;
    }
    v.CaptionReadOnly = readOnly;
    v.VolumeInfo = true;
    // Disks get Volume Info but neither File Info nor Summary.
    v.FileInfo = v.Summary = o.Kind != okDisk;
    v.Path = ObjectPath(s);
    v.Type = TypeText(o, messages, fileTypeName);
    v.Size = FormatThousands(o.Size) + " bytes";
    v.Modified = FormatDateTime(o.Date);
    v.Attributes = o.Attributes;
    if (const TFileObject* volume = VolumeOf(s)) {
        v.VolumeLabel = volume->VolumeLabel();
        v.SerialNumber = volume->SerialNumber();
        v.DriveType = volume->DriveType() ? DriveTypeText(volume->DriveType()) : std::string();
        v.FileSystem = volume->FileSystem();
        v.TotalSpace = DiskSpaceText(volume->DiskSize(), messages);
        // Used space is the volume's size minus its free space, both taken from the same volume
        // object.
        v.UsedSpace = DiskSpaceText(volume->DiskSize() - volume->DiskFree(), messages);
        v.FreeSpace = DiskSpaceText(volume->DiskFree(), messages);
    }
    if (v.Summary) v.SummaryRows = SummaryRows(o, messages);
    return v;
}

TBrowseChange ApplyProperties(TBrowseModel& model, const TPropertiesSubject& s, const TPropertiesView& shown,
                              const TPropertiesEdit& edit)
{
    TBrowseChange change;
    // In read-only mode nothing is written, not even the comment.
    if (shown.CommentReadOnly) return change;
    if (!s.Object) {
        // With several objects, an untouched comment field leaves each object's own comment as it
        // was; an edited field replaces all of them.
        if (!edit.CommentEdited) return change;
        for (PFileObject o : s.Objects)
            o->SetComment(edit.Comment);
        change.MarkModified(model.Catalog);
        return change;
    }
    PFileObject o = s.Object;
    // The comment is compared with the object's current one, so an OK without changes leaves the
    // catalog unmodified.
    if (o->Comment() != edit.Comment) {
        o->SetComment(edit.Comment);
        change.MarkModified(model.Catalog);
    }
    // The caption is compared with what the dialog showed, not with the object, so only an edit
    // made in the field renames the object.
    if (shown.CaptionReadOnly || edit.Caption == shown.Caption) return change;
    // An emptied field restores the object's Name. UniqueCaption then gets the sibling list and
    // the object's own position, so the result does not clash with the other entries.
    const std::string_view wanted = edit.Caption.empty() ? o->Name() : std::string_view(edit.Caption);
    o->SetDisplayName(UniqueCaption(wanted, &s.Siblings, s.Index));
    // Only objects shown in the tree have a node to rename. The list is refreshed either way, and
    // the results too when the dialog was opened from them.
    if (TTreeNode* node = FindNodeOfObject(model.Tree, o)) {
        SetNodeCaption(model, node, std::string(ObjectCaption(*o)));
        change.TreeChanged = true;
    }
    change.ListChanged = true;
    change.ResultsChanged = s.Context == acResults;
    change.MarkModified(model.Catalog);
    return change;
}

} // namespace dexorin

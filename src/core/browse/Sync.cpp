#include "browse/Sync.h"

#include "browse/CatalogTree.h"

#include <algorithm>
#include <optional>

namespace dexorin {

void KeepComments(TFileObject& fresh, const TFileObject& old)
{
    fresh.SetDisplayName(old.DisplayName());
    fresh.SetBookmark(old.Bookmark());
    fresh.SetComment(old.Comment());
    if (!fresh.Children || !old.Children) return;
    for (PFileObject c : *fresh.Children) {
        const auto match = std::find_if(old.Children->begin(), old.Children->end(), [&](PFileObject o) {
            return SameTextIgnoringCase(ObjectCaption(*o), ObjectCaption(*c));
        });
        if (match != old.Children->end()) KeepComments(*c, **match);
    }
}

namespace {
struct TSyncRun {
    TBrowseModel& Model;
    const TBrowseSelection& Selection;
    IVolumeTable& Volumes;
    const TScanOptions& Options;
    const TSyncCallbacks& Ask;
    TSyncResult Result;
};

enum class TFound { Yes, Skip, Cancel };

// Locates the medium of where and gives the object's current path (empty when it cannot be
// placed on the medium, which counts as missing).
TFound Locate(TSyncRun& run, const TObjectLocation& where, std::string& current)
{
    const TLocateResult found = LocateVolume(run.Volumes, *where.Owner, run.Ask.AskInsertVolume);
    if (found.Status == TLocateStatus::Skip) return TFound::Skip;
    if (found.Status == TLocateStatus::Cancel) return TFound::Cancel;
    run.Result.AnyVolumeFound = true;
    run.Result.Change.MarkModified(run.Model.Catalog);
    current = PathOnVolume(where.Path, *where.Owner, found.Volume, run.Ask.Exists).value_or("");
    return TFound::Yes;
}

bool ExistsOnMedium(const TSyncRun& run, const std::string& path, const TFileObject& object)
{
    return !path.empty() && run.Ask.Exists && run.Ask.Exists(path, !IsFileOnMedium(object));
}

PFileObject Rescan(TSyncRun& run, const std::string& path, const TFileObject& old)
{
    PFileObject fresh = run.Ask.Rescan ? run.Ask.Rescan(path, run.Options) : nullptr;
    if (fresh && run.Options.KeepCommentsOnSync) KeepComments(*fresh, old);
    return fresh;
}

void Attach(TSyncRun& run, TTreeNode* target, PFileObject fresh)
{
    AttachScannedObjects(run.Model, target, {fresh}, false, run.Result.Change);
    ++run.Result.Replaced;
}

void Delete(TSyncRun& run, PFileObject object)
{
    if (RemoveFromCatalog(run.Model, object, run.Selection.Node, run.Result.Change)) ++run.Result.Deleted;
}

bool Synchronisable(const TFileObject* o)
{
    return o && o->Kind != okGroup && o->Kind != okCatalog && !o->InArchive;
}

void TreeMode(TSyncRun& run)
{
    TTreeNode* t = run.Selection.Node;
    if (!t || !t->Parent || !Synchronisable(t->Data)) return;
    std::string path;
    if (Locate(run, {RealPath(t), MediaRoot(t)->Data}, path) != TFound::Yes) return;
    PFileObject old = t->Data;
    if (ExistsOnMedium(run, path, *old)) {
        PFileObject fresh = Rescan(run, path, *old);
        if (!fresh) return;
        Attach(run, t->Parent, fresh);
        DeleteNode(run.Model, t, t, run.Result.Change);
        if (TTreeNode* node = FindNodeOfObject(run.Model.Tree, fresh)) run.Result.Change.Select = node;
    } else if (run.Ask.ConfirmDelete && run.Ask.ConfirmDelete(ObjectCaption(*old))) {
        Delete(run, old);
    }
}

// The objects to handle, in list order, taken before anything changes: replacing an object
// moves the others in the list.
TObjectList ChosenRows(const TBrowseSelection& selection)
{
    TObjectList chosen;
    const auto& rows = *selection.Node->Data->Children;
    for (PFileObject o : rows)
        if (std::find(selection.SelectedItems.begin(), selection.SelectedItems.end(), o) !=
            selection.SelectedItems.end())
            chosen.push_back(o);
    return chosen;
}

// The remembered answer, or a new one asked for.
TDeleteAnswer AnswerFor(TSyncRun& run, std::optional<TDeleteAnswer>& memory, std::string_view caption)
{
    if (memory && (*memory == TDeleteAnswer::NoToAll || *memory == TDeleteAnswer::YesToAll)) return *memory;
    memory = run.Ask.AskDelete ? run.Ask.AskDelete(caption) : TDeleteAnswer::Cancel;
    return *memory;
}

// Handles one row; false ends the loop.
bool ListRow(TSyncRun& run, PFileObject o, std::optional<TDeleteAnswer>& memory)
{
    TTreeNode* f = run.Selection.Node;
    if (!Synchronisable(o) || o->Parent != f->Data) return true;
    const auto where = ListedObjectLocation(f, o);
    if (!where) return true;
    std::string path;
    const TFound found = Locate(run, *where, path);
    if (found != TFound::Yes) return found == TFound::Skip;
    if (ExistsOnMedium(run, path, *o)) {
        if (PFileObject fresh = Rescan(run, path, *o)) {
            RemoveFromCatalog(run.Model, o, f, run.Result.Change);
            Attach(run, f, fresh);
        }
        return true;
    }
    const TDeleteAnswer answer = AnswerFor(run, memory, ObjectCaption(*o));
    if (answer == TDeleteAnswer::Yes || answer == TDeleteAnswer::YesToAll) Delete(run, o);
    return answer != TDeleteAnswer::Cancel;
}

void ListMode(TSyncRun& run)
{
    TTreeNode* f = run.Selection.Node;
    if (!f || !f->Data || !f->Data->Children) return;
    std::optional<TDeleteAnswer> memory;
    for (PFileObject o : ChosenRows(run.Selection))
        if (!ListRow(run, o, memory)) break;
}

void ClosingSteps(TSyncRun& run)
{
    if (!run.Result.AnyVolumeFound) return;
    SortTree(run.Model.Tree);
    TBrowseChange& change = run.Result.Change;
    if (!run.Selection.Node && !change.Select) change.Select = run.Model.RootNode();
    change.ListChanged = true;
}
} // namespace

TSyncResult SynchronizeObjects(TBrowseModel& model, const TBrowseSelection& selection, IVolumeTable& volumes,
                               const TScanOptions& options, const TSyncCallbacks& callbacks)
{
    TSyncRun run{model, selection, volumes, options, callbacks, {}};
    if (selection.Focus == TFocus::Tree)
        TreeMode(run);
    else if (selection.Focus == TFocus::Contents)
        ListMode(run);
    ClosingSteps(run);
    return std::move(run.Result);
}

} // namespace dexorin

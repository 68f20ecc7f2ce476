/*
 * Compares a freshly scanned object with its catalog record and swaps the fresh one in while
 * keeping the user's texts. CompareForSync walks both trees by Name, sorting paths into Added,
 * Removed, Changed and Corrupted, and pairs vanished with appeared files as Moved; KeepComments
 * then copies captions, bookmarks and comments across. TSyncSession drives the command: Next
 * locates each chosen object's medium and hands back a path to rescan, Replace attaches the
 * rescanned object in place of the old, and Finish settles any object still pending.
 * SynchronizeObjects runs this Next/Replace loop with the Rescan callback.
 */
#include "core/browse/Sync.h"

#include "core/browse/CatalogTree.h"
#include "core/browse/Verify.h"
#include "core/scan/ContentHash.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace dexorin {

void TSyncChanges::Append(const TSyncChanges& more)
{
    // Appends each of more's path lists onto the matching list here, keeping order. Moved holds
    // pairs rather than strings, so it is appended separately.
    for (auto [to, from] : {std::pair{&Added, &more.Added}, std::pair{&Removed, &more.Removed},
                            std::pair{&Changed, &more.Changed}, std::pair{&Corrupted, &more.Corrupted},
                            std::pair{&Deleted, &more.Deleted}})
        to->insert(to->end(), from->begin(), from->end());
    Moved.insert(Moved.end(), more.Moved.begin(), more.Moved.end());
}

bool ChangedOnMedium(const TFileObject& old, const TFileObject& fresh)
{
    // Only objects without Children are compared; a container never counts as changed, whatever
    // its size or date.
    return !fresh.Children && (old.Size != fresh.Size || old.Date != fresh.Date);
}

namespace {
// Both stored hashes when they are of the same kind, so that they can be compared.
std::optional<std::pair<std::string_view, std::string_view>> ComparableHashes(const TFileObject& old,
                                                                              const TFileObject& fresh)
{
    const std::string_view a = old.InfoValue(kHashInfoKey);
    const std::string_view b = fresh.InfoValue(kHashInfoKey);
    // An absent or unrecognised hash gives None, and hashes of two different kinds are never
    // compared.
    const THashKind kind = KindOfHashValue(a);
    if (kind == THashKind::None || kind != KindOfHashValue(b)) return std::nullopt;
    return std::pair{a, b};
}
} // namespace

bool CorruptedOnMedium(const TFileObject& old, const TFileObject& fresh)
{
    // Corruption means size and date are unchanged yet the content hash differs; a file that did
    // change is reported as changed instead.
    if (old.Children || fresh.Children || ChangedOnMedium(old, fresh)) return false;
    const auto hashes = ComparableHashes(old, fresh);
    return hashes && hashes->first != hashes->second;
}

bool SameFileMoved(const TFileObject& old, const TFileObject& fresh)
{
    if (old.Children || fresh.Children) return false;
    // With comparable hashes, equal size and hash identify the file whatever its date; otherwise
    // equal size and date must do.
    if (const auto hashes = ComparableHashes(old, fresh))
        return old.Size == fresh.Size && hashes->first == hashes->second;
    return !ChangedOnMedium(old, fresh);
}

namespace {
void CopyTexts(TFileObject& to, const TFileObject& from)
{
    to.SetDisplayName(from.DisplayName());
    to.SetBookmark(from.Bookmark());
    to.SetComment(from.Comment());
}
} // namespace

void KeepComments(TFileObject& fresh, const TFileObject& old, const std::vector<TMovedFile>& moved)
{
    // Children are matched by their names on the medium, which a rename leaves alone, so the
    // captions, comments and bookmarks a user gave them survive; an explicit stack and a hash
    // of the old names keep deep and wide folders cheap.
    std::vector<std::pair<TFileObject*, const TFileObject*>> pending{{&fresh, &old}};
    while (!pending.empty()) {
        const auto [f, o] = pending.back();
        pending.pop_back();
        // Texts are copied before the children are checked, so containers and leaves alike keep
        // theirs.
        CopyTexts(*f, *o);
        if (!f->Children || !o->Children) continue;
        std::unordered_map<std::string_view, const TFileObject*> byName;
        byName.reserve(o->Children->size());
        // When a name appears twice among the old children, the first one is kept, because emplace
        // does not replace an existing key.
        for (const TFileObject* c : *o->Children)
            byName.emplace(c->Name(), c);
        for (TFileObject* c : *f->Children)
            if (const auto match = byName.find(c->Name()); match != byName.end())
                pending.emplace_back(c, match->second);
    }
    // Moved files sit under other names or folders, so the name walk misses them; the pairs from
    // CompareForSync supply their texts.
    for (const TMovedFile& m : moved)
        CopyTexts(*m.Fresh, *m.Old);
}

namespace {
// A file on one side of the comparison with the path under which it is reported.
struct TPlaced {
    const TFileObject* Object;
    std::string Path;
};

// Lists top and everything below it into out, containers included, and only objects without
// Children into files for move pairing. The explicit stack visits depth first, with siblings in
// reverse list order.
void ListAll(const TFileObject& top, const std::string& path, std::vector<std::string>& out,
             std::vector<TPlaced>& files)
{
    std::vector<std::pair<const TFileObject*, std::string>> pending{{&top, path}};
    while (!pending.empty()) {
        auto [o, p] = std::move(pending.back());
        pending.pop_back();
        if (o->Children)
            for (const TFileObject* c : *o->Children)
                pending.emplace_back(c, p + "/" + std::string(c->Name()));
        else
            files.push_back({o, p});
        out.push_back(std::move(p));
    }
}

void EraseAll(std::vector<std::string>& list, const std::unordered_set<std::string_view>& paths)
{
    // Skips the pass when nothing was paired.
    if (!paths.empty()) std::erase_if(list, [&](const std::string& p) { return paths.contains(p); });
}

// Pairs the files that vanished with those that appeared: a pair counts only when each is the
// other's one match, so two equal candidates on either side leave both unpaired. Files are
// bucketed by size first, which every match requires.
std::vector<std::pair<const TPlaced*, const TPlaced*>> PairMoved(const std::vector<TPlaced>& gone,
                                                                 const std::vector<TPlaced>& appeared)
{
    std::unordered_multimap<std::int64_t, const TPlaced*> bySize;
    for (const TPlaced& a : appeared)
        bySize.emplace(a.Object->Size, &a);
    std::unordered_map<const TPlaced*, int> claims; // appeared file -> how many vanished ones match it
    std::vector<std::pair<const TPlaced*, const TPlaced*>> candidates;
    for (const TPlaced& g : gone) {
        const TPlaced* only = nullptr;
        int matches = 0;
        const auto [from, to] = bySize.equal_range(g.Object->Size);
        for (auto it = from; it != to; ++it)
            if (SameFileMoved(*g.Object, *it->second->Object)) {
                only = it->second;
                ++matches;
                ++claims[it->second];
            }
        // A vanished file that matches two or more appeared files is dropped here.
        if (matches == 1) candidates.emplace_back(&g, only);
    }
    // An appeared file claimed by more than one vanished file is dropped too. For example, two
    // identical copies removed and one added give the added file 2 claims, so neither pair stands.
    std::erase_if(candidates, [&](const auto& c) { return claims[c.second] != 1; });
    return candidates;
}
} // namespace

// Returns the moved pairs (old object, fresh object) for KeepComments. fresh must be writable
// because corrupted objects take data from old.
std::vector<TMovedFile> CompareForSync(const TFileObject& old, TFileObject& fresh, const std::string& prefix,
                                       TSyncChanges& changes)
{
    struct TPair {
        const TFileObject* Old;
        TFileObject* Fresh;
        std::string Path;
    };
    std::vector<TPlaced> gone, appeared;
    // Walks both trees in parallel from prefix, each pair carrying the path it is reported under.
    std::vector<TPair> pending{{&old, &fresh, prefix}};
    while (!pending.empty()) {
        const TPair pair = std::move(pending.back());
        pending.pop_back();
        const TFileObject& o = *pair.Old;
        TFileObject& f = *pair.Fresh;
        // Both checks run on every pair, containers included, but they only report objects without
        // Children.
        if (ChangedOnMedium(o, f)) changes.Changed.push_back(pair.Path);
        if (CorruptedOnMedium(o, f)) {
            // The medium's copy went bad: the catalog keeps the record of the good one.
            changes.Corrupted.push_back(pair.Path);
            f.Attributes = o.Attributes;
            // The extra data is copied, not moved, so old stays whole for the text copying that
            // follows.
            f.Extra = o.Extra ? std::make_unique<TObjectExtra>(*o.Extra) : nullptr;
        }
        // A leaf paired with a container lists the container's side wholly as added or removed.
        if (!o.Children && !f.Children) continue;
        std::unordered_map<std::string_view, const TFileObject*> oldByName;
        if (o.Children)
            for (const TFileObject* c : *o.Children)
                oldByName.emplace(c->Name(), c);
        if (f.Children)
            for (TFileObject* c : *f.Children) {
                const std::string path = pair.Path + "/" + std::string(c->Name());
                const auto match = oldByName.find(c->Name());
                if (match == oldByName.end()) {
                    // A name not found among the old children counts as added, together with
                    // everything it holds.
                    ListAll(*c, path, changes.Added, appeared);
                    continue;
                }
                pending.push_back({match->second, c, path});
                // Erasing the match leaves only unmatched old children for the pass below; a
                // second fresh child with the same name then counts as added.
                oldByName.erase(match);
            }
        // What is left was not found again; listed in the old order.
        if (o.Children)
            for (const TFileObject* c : *o.Children)
                if (oldByName.contains(c->Name()))
                    ListAll(*c, pair.Path + "/" + std::string(c->Name()), changes.Removed, gone);
    }
    std::vector<TMovedFile> moved;
    std::unordered_set<std::string_view> wasGone, wasAdded;
    // Paired files leave Removed and Added and appear once in Moved as (old path, new path).
    for (const auto& [g, a] : PairMoved(gone, appeared)) {
        wasGone.insert(g->Path);
        wasAdded.insert(a->Path);
        changes.Moved.emplace_back(g->Path, a->Path);
        // The appeared file lies in fresh, which the caller holds writable.
        moved.push_back({g->Object, const_cast<TFileObject*>(a->Object)});
    }
    EraseAll(changes.Removed, wasGone);
    EraseAll(changes.Added, wasAdded);
    return moved;
}

namespace {
std::string FirstNames(const std::vector<std::string>& names, std::size_t first)
{
    std::string text;
    // Joins the first names with commas and counts the rest: five names with first 3 give "a, b, c
    // and 2 more".
    for (std::size_t i = 0; i < names.size() && i < first; ++i)
        text += (i ? ", " : "") + names[i];
    if (names.size() > first) text += " and " + std::to_string(names.size() - first) + " more";
    return text;
}
} // namespace

std::vector<std::string> SyncSummary(const TSyncChanges& changes, std::size_t firstNames)
{
    // Empty changes give a single line.
    if (changes.Empty()) return {"Nothing has changed"};
    std::vector<std::string> lines;
    std::vector<std::string> moved;
    // Moves are shown as "from -> to" so that they can be summarised like the other lists.
    for (const auto& [from, to] : changes.Moved)
        moved.push_back(from + " -> " + to);
    // Each non-empty list gives one line, in the fixed order Added, Removed, Changed, Corrupted,
    // Moved, Deleted as missing.
    for (const auto& [label, list] :
         {std::pair{"Added", &changes.Added}, std::pair{"Removed", &changes.Removed},
          std::pair{"Changed", &changes.Changed}, std::pair{"Corrupted", &changes.Corrupted},
          std::pair{"Moved", static_cast<const std::vector<std::string>*>(&moved)},
          std::pair{"Deleted as missing", &changes.Deleted}})
        if (!list->empty())
            lines.push_back(std::string(label) + " " + std::to_string(list->size()) + ": " +
                            FirstNames(*list, firstNames));
    return lines;
}

namespace {
bool Synchronisable(const TFileObject* o)
{
    // Groups, the catalog and objects inside an archive are never synchronised.
    return o && o->Kind != okGroup && o->Kind != okCatalog && !o->InArchive;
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
} // namespace

TSyncSession::TSyncSession(TBrowseModel& model, const TBrowseSelection& selection, IVolumeTable& volumes,
                           const TScanOptions& options, const TSyncCallbacks& callbacks)
    : m_model(model), m_selection(selection), m_volumes(volumes), m_options(options), m_ask(callbacks)
{
    // Tree focus queues at most the selected node, and never the root (no Parent). Contents focus
    // queues the selected rows. Any other focus leaves the queue empty, so Next gives nullopt at
    // once.
    TTreeNode* node = selection.Node;
    if (selection.Focus == TFocus::Tree) {
        m_treeMode = true;
        if (node && node->Parent && Synchronisable(node->Data)) m_queue.push_back(node->Data);
    } else if (selection.Focus == TFocus::Contents && node && node->Data && node->Data->Children) {
        m_queue = ChosenRows(selection);
    }
}

TSyncSession::TFound TSyncSession::Locate(const TObjectLocation& where, std::string& current)
{
    const TLocateResult found = LocateVolume(m_volumes, *where.Owner, m_ask.AskInsertVolume);
    if (found.Status == TLocateStatus::Skip) return TFound::Skip;
    if (found.Status == TLocateStatus::Cancel) return TFound::Cancel;
    // Any found volume, even one where the path cannot be placed, makes Finish refresh the list.
    m_result.AnyVolumeFound = true;
    // A path that cannot be placed becomes empty, which ExistsOnMedium treats as missing.
    current = PathOnVolume(where.Path, *where.Owner, found.Volume, m_ask.Exists).value_or("");
    return TFound::Yes;
}

bool TSyncSession::ExistsOnMedium(const std::string& path, const TFileObject& object) const
{
    return !path.empty() && m_ask.Exists && m_ask.Exists(path, !IsFileOnMedium(object));
}

void TSyncSession::Delete(PFileObject object)
{
    // The caption is taken before the removal.
    std::string caption(ObjectCaption(*object));
    // Nothing is counted or marked modified when the removal fails.
    if (!RemoveFromCatalog(m_model, object, m_selection.Node, m_result.Change)) return;
    m_result.Changes.Deleted.push_back(std::move(caption));
    ++m_result.Deleted;
    m_result.Change.MarkModified(m_model.Catalog);
}

TDeleteAnswer TSyncSession::AnswerFor(std::string_view caption)
{
    // Only NoToAll and YesToAll are remembered. After Yes or No the next missing object asks
    // again, and an absent question means Cancel.
    if (m_memory && (*m_memory == TDeleteAnswer::NoToAll || *m_memory == TDeleteAnswer::YesToAll))
        return *m_memory;
    m_memory = m_ask.AskDelete ? m_ask.AskDelete(caption) : TDeleteAnswer::Cancel;
    return *m_memory;
}

std::optional<std::string> TSyncSession::NextInTree()
{
    TTreeNode* t = m_selection.Node;
    std::string path;
    // A skipped or cancelled volume ends tree mode, which handles a single object.
    if (Locate({RealPath(t), MediaRoot(t)->Data}, path) != TFound::Yes) return std::nullopt;
    if (ExistsOnMedium(path, *t->Data)) {
        // m_pending marks the object that Replace will swap for the rescan.
        m_pending = t->Data;
        return path;
    }
    // A missing object is deleted only after ConfirmDelete says yes.
    if (m_ask.ConfirmDelete && m_ask.ConfirmDelete(ObjectCaption(*t->Data))) Delete(t->Data);
    return std::nullopt;
}

std::optional<std::string> TSyncSession::NextInList()
{
    TTreeNode* f = m_selection.Node;
    while (m_next < m_queue.size()) {
        const PFileObject o = m_queue[m_next++];
        // Rows no longer under the listed node since the queue was taken are passed over.
        if (!Synchronisable(o) || o->Parent != f->Data) continue;
        const auto where = ListedObjectLocation(f, o);
        if (!where) continue;
        std::string path;
        const TFound found = Locate(*where, path);
        // Cancel at the volume prompt ends the list; Skip goes on to the next row.
        if (found == TFound::Cancel) break;
        if (found == TFound::Skip) continue;
        if (ExistsOnMedium(path, *o)) {
            m_pending = o;
            return path;
        }
        const TDeleteAnswer answer = AnswerFor(ObjectCaption(*o));
        if (answer == TDeleteAnswer::Yes || answer == TDeleteAnswer::YesToAll) Delete(o);
        if (answer == TDeleteAnswer::Cancel) break;
    }
    // Ends the queue so that later calls give nullopt at once.
    m_next = m_queue.size();
    return std::nullopt;
}

std::optional<std::string> TSyncSession::Next()
{
    if (m_pending) Replace(nullptr); // the caller moved on without a fresh object
    if (m_treeMode) {
        // Tree mode runs once: m_next moves to the end before the single attempt.
        if (m_next >= m_queue.size()) return std::nullopt;
        m_next = m_queue.size();
        return NextInTree();
    }
    return NextInList();
}

void TSyncSession::Replace(TOwnedObject fresh)
{
    const PFileObject old = std::exchange(m_pending, nullptr);
    // Replace(nullptr) only drops the pending object and leaves the catalog as it was.
    if (!old || !fresh) return;
    const std::vector<TMovedFile> moved =
        CompareForSync(*old, *fresh, std::string(ObjectCaption(*old)), m_result.Changes);
    if (m_options.KeepCommentsOnSync) KeepComments(*fresh, *old, moved);
    // The raw pointer is kept so that its node can be found after ownership passes to the catalog.
    const PFileObject added = fresh.get();
    TTreeNode* listed = m_selection.Node;
    if (m_treeMode) {
        // The fresh object is attached under the old node's parent before the old node is deleted;
        // its new node is then selected when found.
        AttachScannedObjects(m_model, listed->Parent, TObjectList{fresh.release()}, false, m_result.Change);
        DeleteNode(m_model, listed, listed, m_result.Change);
        if (TTreeNode* node = FindNodeOfObject(m_model.Tree, added)) m_result.Change.Select = node;
    } else {
        // In list mode the old row leaves the listed node and the fresh one joins it.
        RemoveFromCatalog(m_model, old, listed, m_result.Change);
        AttachScannedObjects(m_model, listed, TObjectList{fresh.release()}, false, m_result.Change);
    }
    ++m_result.Replaced;
    m_result.Change.MarkModified(m_model.Catalog);
}

TScanOptions TSyncSession::ScanOptions() const
{
    TScanOptions options = m_options;
    // While an object is pending, the rescan uses the hash kind already stored below it, so the
    // fresh hashes stay comparable in CorruptedOnMedium and SameFileMoved.
    if (m_pending)
        if (const THashKind stored = HashKindBelow(*m_pending); stored != THashKind::None)
            options.ContentHashes = stored;
    return options;
}

TSyncResult TSyncSession::Finish()
{
    // A pending object that never got a Replace is dropped here.
    if (m_pending) Replace(nullptr);
    if (m_result.AnyVolumeFound) {
        TBrowseChange& change = m_result.Change;
        // With no selected node and nothing chosen to select, the root is selected.
        if (!m_selection.Node && !change.Select) change.Select = m_model.RootNode();
        change.ListChanged = true;
    }
    return std::move(m_result);
}

TSyncResult SynchronizeObjects(TBrowseModel& model, const TBrowseSelection& selection, IVolumeTable& volumes,
                               const TScanOptions& options, const TSyncCallbacks& callbacks)
{
    TSyncSession session(model, selection, volumes, options, callbacks);
    // Each path from Next is rescanned with the options for that object. Without a Rescan
    // callback, Replace gets nullptr and the object stays as it was.
    while (const std::optional<std::string> path = session.Next())
        session.Replace(
            TOwnedObject(callbacks.Rescan ? callbacks.Rescan(*path, session.ScanOptions()) : nullptr));
    return session.Finish();
}

} // namespace dexorin

#pragma once
// Synchronising catalogued objects with their media: each chosen object's volume is located
// (asking for it when missing), its path is scanned again, and the fresh object replaces the old
// one, optionally keeping the user's display names, bookmarks and comments. Objects that no
// longer exist on their medium can be deleted after a question.
//
// The scan itself is the caller's: TSyncSession hands out the paths to scan again one at a time
// and takes each fresh object back, so a window can run the scan on its worker between the steps
// without waiting in a nested event loop. SynchronizeObjects drives the same steps with a
// synchronous TRescan (the command-line tool).
//
// The catalog is marked modified only when an object was replaced or deleted: finding the medium
// alone, or a re-scan that was cancelled, changes nothing. Programs save after a run when, and
// only when, the catalog says it was modified.

#include "core/browse/BrowseModel.h"
#include "core/browse/MediaPaths.h"
#include "core/scan/ScanTypes.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dexorin {

// Scans path with options and gives the fresh top-level object (the caller then owns it), or
// nullptr when the scan was cancelled.
using TRescan = std::function<PFileObject(const std::string& path, const TScanOptions& options)>;

// Answers to "Object "%s" does not exists on media anymore. Do you want to delete ...?" in
// contents-list mode.
enum class TDeleteAnswer { Yes, No, Cancel, NoToAll, YesToAll };

struct TSyncCallbacks {
    TAskInsertVolume AskInsertVolume;
    TPathExists Exists = PathExistsOnDisk;
    TRescan Rescan;
    // Tree mode: delete the missing object with this caption? (Yes/No)
    std::function<bool(std::string_view caption)> ConfirmDelete;
    // Contents-list mode: the same question with five answers.
    std::function<TDeleteAnswer(std::string_view caption)> AskDelete;
};

// What a sync changed below the objects it replaced, as paths from each replaced object's caption
// down ("Rock/a.mp3"): objects only the fresh scan has, objects only the old one had, objects in
// both that changed on the medium, and files taken as moved or renamed (old path, new path; not
// listed as added or removed). Objects are matched by their names on the medium first. Corrupted
// lists files whose size and date are unchanged but whose content hash differs: their catalogued
// objects were kept. Deleted holds the captions of chosen objects deleted because they were
// missing from their medium.
struct TSyncChanges {
    std::vector<std::string> Added, Removed, Changed, Corrupted, Deleted;
    std::vector<std::pair<std::string, std::string>> Moved;

    [[nodiscard]] bool Empty() const
    {
        return Added.empty() && Removed.empty() && Changed.empty() && Corrupted.empty() && Deleted.empty() &&
               Moved.empty();
    }
    void Append(const TSyncChanges& more);
};

// Whether an object found again under its name changed on the medium: a file whose size or date
// differ. A container's size is the sum below it, so its changes are those of its children.
[[nodiscard]] bool ChangedOnMedium(const TFileObject& old, const TFileObject& fresh);

// Whether a file found again under its name rotted on the medium: its size and date are those
// catalogued, but both carry a content hash of the same kind and the hashes differ.
[[nodiscard]] bool CorruptedOnMedium(const TFileObject& old, const TFileObject& fresh);

// Whether fresh, a file that appeared, is old, a file that vanished under the same synchronised
// object, moved or renamed on the same medium. The catalog keeps no inode, so the identity is what
// a move or rename leaves alone: where both carry a content hash of the same kind, the same size
// and the same hash (a copy across file systems may change the date); otherwise the same size and
// the same modification date (the one rule that also tells a file changed).
[[nodiscard]] bool SameFileMoved(const TFileObject& old, const TFileObject& fresh);

// A file of the old tree and the file of the fresh tree taken for it after a move or rename.
struct TMovedFile {
    const TFileObject* Old;
    TFileObject* Fresh;
};

// The changes between old and fresh, their paths starting with prefix, appended to changes. Walks
// both trees without recursion. Files that vanished and files that appeared are paired by
// SameFileMoved when exactly one of each matches the other (an ambiguous pair stays added and
// removed); the pairs are returned, valid while both trees are. A corrupted file of fresh takes
// back what its old object holds (hash, information, texts): the catalog keeps the good copy's
// record; fresh is not changed otherwise.
std::vector<TMovedFile> CompareForSync(const TFileObject& old, TFileObject& fresh, const std::string& prefix,
                                       TSyncChanges& changes);

// The summary both programs show after a synchronisation: "Nothing has changed", or one line per
// kind of change with its count and its first names ("Added 2: Rock/c.mp3, Rock/d.mp3"; "... and
// N more" past firstNames).
[[nodiscard]] std::vector<std::string> SyncSummary(const TSyncChanges& changes, std::size_t firstNames = 5);

struct TSyncResult {
    TBrowseChange Change;
    TSyncChanges Changes;        // below the replaced objects
    bool AnyVolumeFound = false; // the closing steps ran (play the synchronisation sound)
    std::size_t Replaced = 0;    // objects replaced by a fresh scan
    std::size_t Deleted = 0;     // missing objects deleted on request
};

// Carries the user's texts from old to fresh: fresh takes old's DisplayName, Bookmark and
// Comment, and so does every child of fresh from the child of old with the same Name (the name
// on the medium, which renaming does not change), recursively below each such pair; each moved
// file takes the texts of the file it was.
void KeepComments(TFileObject& fresh, const TFileObject& old, const std::vector<TMovedFile>& moved = {});

// One synchronisation run as steps:
//
//   TSyncSession session(model, selection, volumes, options, callbacks);
//   while (auto path = session.Next()) {   // locate: may ask for the medium or about deletions
//       ... scan *path with options on the worker, then, back on the owner's thread:
//       session.Replace(std::move(fresh)); // replace (nullptr: the scan was cancelled)
//   }
//   TSyncResult result = session.Finish();
//
// The tree and the catalog must not change between the steps except through the session (the
// owner holds its catalog gate for the whole run), and model, selection, volumes, options and
// callbacks must outlive it. Tree notifications are raised as each object is replaced or
// deleted. callbacks.Rescan is not used.
class TSyncSession {
public:
    TSyncSession(TBrowseModel& model, const TBrowseSelection& selection, IVolumeTable& volumes,
                 const TScanOptions& options, const TSyncCallbacks& callbacks);
    TSyncSession(const TSyncSession&) = delete;
    TSyncSession& operator=(const TSyncSession&) = delete;

    // Locates the next chosen object that still exists on its medium and gives the path to scan
    // again; objects found missing on the way are deleted when the user agrees. nullopt: the run
    // is over (everything handled, or the user cancelled).
    [[nodiscard]] std::optional<std::string> Next();
    // Replaces the object the last Next named by fresh, which the catalog then owns. nullptr (a
    // cancelled scan) leaves the object as it is.
    void Replace(TOwnedObject fresh);
    // The options to scan the path the last Next gave with: the session's, hashing contents with
    // the kind the catalogued object already carries so that corrupted files can be told.
    [[nodiscard]] TScanOptions ScanOptions() const;
    // The closing steps; call once after Next gave nullopt.
    [[nodiscard]] TSyncResult Finish();

private:
    enum class TFound { Yes, Skip, Cancel };
    TFound Locate(const TObjectLocation& where, std::string& current);
    [[nodiscard]] bool ExistsOnMedium(const std::string& path, const TFileObject& object) const;
    void Delete(PFileObject object);
    TDeleteAnswer AnswerFor(std::string_view caption);
    std::optional<std::string> NextInTree();
    std::optional<std::string> NextInList();

    TBrowseModel& m_model;
    const TBrowseSelection& m_selection;
    IVolumeTable& m_volumes;
    const TScanOptions& m_options;
    const TSyncCallbacks& m_ask;
    bool m_treeMode = false;
    TObjectList m_queue; // the chosen objects, in list order
    std::size_t m_next = 0;
    PFileObject m_pending = nullptr; // named by the last Next, waiting for its fresh object
    std::optional<TDeleteAnswer> m_memory;
    TSyncResult m_result;
};

// Synchronises the selected node (tree focus) or the selected rows of the contents list. Groups,
// the catalog root and objects inside archives are passed over. With the contents list each
// selected object is handled once, by identity, even as others are replaced around it. Runs the
// steps of TSyncSession with callbacks.Rescan as the scan (given the session's ScanOptions).
TSyncResult SynchronizeObjects(TBrowseModel& model, const TBrowseSelection& selection, IVolumeTable& volumes,
                               const TScanOptions& options, const TSyncCallbacks& callbacks);

} // namespace dexorin

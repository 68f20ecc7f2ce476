#pragma once
// Synchronising catalogued objects with their media: each chosen object's volume is located
// (asking for it when missing), its path is scanned again, and the fresh object replaces the old
// one, optionally keeping the user's display names, bookmarks and comments. Objects that no
// longer exist on their medium can be deleted after a question.
//
// The scan itself is injected (TRescan), so this code does not depend on the scanner's details.

#include "browse/BrowseModel.h"
#include "browse/MediaPaths.h"
#include "scan/ScanTypes.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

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

struct TSyncResult {
    TBrowseChange Change;
    bool AnyVolumeFound = false; // the closing steps ran (play the synchronisation sound)
    std::size_t Replaced = 0;    // objects replaced by a fresh scan
    std::size_t Deleted = 0;     // missing objects deleted on request
};

// Carries the user's texts from old to fresh: fresh takes old's DisplayName, Bookmark and
// Comment, and so does every child of fresh from the first child of old with the same caption
// (ignoring case), recursively below each such pair.
void KeepComments(TFileObject& fresh, const TFileObject& old);

// Synchronises the selected node (tree focus) or the selected rows of the contents list. Groups,
// the catalog root and objects inside archives are passed over. With the contents list each
// selected object is handled once, by identity, even as others are replaced around it.
TSyncResult SynchronizeObjects(TBrowseModel& model, const TBrowseSelection& selection, IVolumeTable& volumes,
                               const TScanOptions& options, const TSyncCallbacks& callbacks);

} // namespace dexorin

#pragma once
// Where a catalogued object lives on its medium, and finding that medium again.
//
// An object's stored location is built from its owner: the nearest object, itself included,
// with a non-empty Path (a disk, a directly added folder or file, or an object detached by a
// move), followed by the Names of the objects below it. The owner also carries the volume
// identity (DriveType, SerialNumber) that LocateVolume looks for among the mounted volumes.
// Stored paths are re-rooted on the volume's current mount point:
//  - "D:\Music\a.mp3" (a catalog made on Windows): mount point + "/Music/a.mp3";
//  - below a disk: the disk's Path is its old mount point;
//  - below a directly added folder or file: the old mount point is the longest ancestor of the
//    owner's Path for which mount point + the rest of that Path exists.

#include "core/browse/BrowseModel.h"
#include "platform/Volumes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dexorin {

// True for objects that are files on their medium: files, and archives (whose node lists the
// archive's contents but which exist as files).
[[nodiscard]] bool IsFileOnMedium(const TFileObject& object);

// Whether path exists, as a directory (asDirectory) or as anything else.
using TPathExists = std::function<bool(const std::string& path, bool asDirectory)>;
// The file system's answer.
[[nodiscard]] bool PathExistsOnDisk(const std::string& path, bool asDirectory);

// The node itself or its nearest ancestor below the catalog root whose object has a Path; the
// node itself when there is none.
[[nodiscard]] TTreeNode* MediaRoot(TTreeNode* node);
[[nodiscard]] const TTreeNode* MediaRoot(const TTreeNode* node);
// '/' for a path of this system, '\' for a drive-letter path (and for no path at all).
[[nodiscard]] char PathSeparatorOf(std::string_view storedPath);
// base joined with name by sep (not doubled when base already ends with it).
[[nodiscard]] std::string JoinPath(std::string_view base, char sep, std::string_view name);

// The node's object's path as it was scanned: its own Path, else the owner's Path followed by
// the Names (never the display names) below it, joined with the owner's separator. Under a group
// without an owner the result starts with the catalog root's Name and is no file-system path.
[[nodiscard]] std::string RealPath(const TTreeNode* node);

struct TObjectLocation {
    std::string Path;            // stored path of the object
    PFileObject Owner = nullptr; // whose volume identity locates it
};
// The path and owner of object listed in the contents of node: a file with its own Path owns
// itself; another file is found below node; a container through its own node. nullopt when a
// container has no node below node.
[[nodiscard]] std::optional<TObjectLocation> ListedObjectLocation(const TTreeNode* node, PFileObject object);

// --- locating a medium ---
enum class TInsertVolumeAnswer { Retry, Skip, Cancel };
// What the "Inserting the volume..." dialog shows.
struct TInsertVolumeRequest {
    std::string Caption; // ObjectCaption of the owner
    std::string VolumeLabel;
    std::string SerialNumber;
    std::string DriveTypeText; // "REMOVABLE", "FIXED", "NETWORK", "CDROM" or "none"
};
using TAskInsertVolume = std::function<TInsertVolumeAnswer(const TInsertVolumeRequest&)>;

enum class TLocateStatus { Found, Skip, Cancel };
struct TLocateResult {
    TLocateStatus Status = TLocateStatus::Cancel;
    TVolume Volume; // when Found
};

[[nodiscard]] std::string DriveTypeText(std::uint8_t driveType);

// Looks for the first ready volume in mount-point order whose drive type and serial number are
// the owner's (the label is not compared). When none is, asks to insert the volume: Retry
// searches again, Skip and Cancel are given back. An absent question means Cancel.
[[nodiscard]] TLocateResult LocateVolume(IVolumeTable& volumes, const TFileObject& owner,
                                         const TAskInsertVolume& ask);

// The current path of storedPath (owned by owner) on volume; nullopt when it cannot be placed
// there (no ancestor of a directly added object's Path exists under the mount point, or a path
// that does not start with its disk's Path).
[[nodiscard]] std::optional<std::string> PathOnVolume(std::string_view storedPath, const TFileObject& owner,
                                                      const TVolume& volume, const TPathExists& exists);

// --- Execute... and Open In Explorer... ---
struct TOpenOnMedia {
    TAskInsertVolume AskInsertVolume;
    TPathExists Exists = PathExistsOnDisk;
    std::function<void(const std::string& path)> Open; // with the associated application
    // Shows folder in the file manager; item is the file to point at (empty for a folder).
    std::function<void(const std::string& folder, const std::string& item)> Explore;
    std::function<void()> ShowCannotExecute; // "Unable to continue execution! ..."
    // "Object "caption" does not exists on media anymore! Continue ...?"; true for Yes.
    std::function<bool(std::string_view caption)> AskContinue;
};

// Opens the selected node (tree focus) or the selected non-group rows of the contents list from
// their media. A missing single object is reported; with several rows the user may go on. Other
// focus: nothing.
void ExecuteObjects(const TBrowseSelection& selection, IVolumeTable& volumes, const TOpenOnMedia& how);
// As ExecuteObjects, showing folders (a file's containing folder) instead; a missing row always
// asks whether to go on.
void ExploreObjects(const TBrowseSelection& selection, IVolumeTable& volumes, const TOpenOnMedia& how);

} // namespace dexorin

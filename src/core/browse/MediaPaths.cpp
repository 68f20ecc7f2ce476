/*
 * Turns catalog nodes into paths on their media and finds those media again among the mounted
 * volumes. RealPath and ListedObjectLocation build a stored path from the owner that MediaRoot
 * finds. LocateVolume then finds the owner's volume by drive type and serial number, asking the
 * user to insert it when it is absent. PathOnVolume re-roots the stored path under the volume's
 * current mount point. ExecuteObjects and ExploreObjects chain these steps for the selection and
 * pass each resolved, existing path to the caller's Open or Explore callbacks.
 */
#include "core/browse/MediaPaths.h"

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

namespace dexorin {

bool IsFileOnMedium(const TFileObject& object)
{
    return object.Kind == okFile || object.Kind == okArchive;
}

bool PathExistsOnDisk(const std::string& path, bool asDirectory)
{
    struct stat st {};
    // stat follows symbolic links, so a link to a directory counts as a directory. An empty path
    // or a failing stat gives false.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) == asDirectory;
}

const TTreeNode* MediaRoot(const TTreeNode* node)
{
    // The loop stops before reaching the catalog root (the node without a Parent), so the root is
    // never an owner even if it has a Path.
    for (const TTreeNode* n = node; n && n->Parent; n = n->Parent)
        if (n->Data && !n->Data->Path().empty()) return n;
    return node;
}

TTreeNode* MediaRoot(TTreeNode* node)
{
    // Shares the const version's search; the cast only gives back the constness the caller already
    // had.
    return const_cast<TTreeNode*>(MediaRoot(static_cast<const TTreeNode*>(node)));
}

char PathSeparatorOf(std::string_view storedPath)
{
    return !storedPath.empty() && storedPath.front() == '/' ? '/' : '\\';
}

std::string JoinPath(std::string_view base, char sep, std::string_view name)
{
    std::string path(base);
    // An empty base still receives the separator: JoinPath("", '/', "a") gives "/a".
    if (path.empty() || path.back() != sep) path += sep;
    path += name;
    return path;
}

std::string RealPath(const TTreeNode* node)
{
    if (!node || !node->Data) return {};
    // An object with its own Path is its own owner, and that Path is returned as stored.
    if (!node->Data->Path().empty()) return std::string(node->Data->Path());
    // The owner decides the separator, so find it before joining.
    const TTreeNode* owner = MediaRoot(node);
    // Without an owner MediaRoot gives the node itself, whose empty Path yields '\'.
    const char sep = PathSeparatorOf(owner->Data->Path());
    std::string path(node->Data->Name());
    // Climbs from the node, prefixing each ancestor's Name until an ancestor with a Path is met. A
    // node b under folder a under a disk with Path "/mnt/x" gives "/mnt/x/a/b". Reaching the root
    // without an owner leaves a path that begins with the root's Name.
    for (const TTreeNode* n = node; n->Parent; n = n->Parent) {
        const TFileObject& ancestor = *n->Parent->Data;
        if (!ancestor.Path().empty()) return JoinPath(ancestor.Path(), sep, path);
        path = std::string(ancestor.Name()) + sep + path;
    }
    return path;
}

std::optional<TObjectLocation> ListedObjectLocation(const TTreeNode* node, PFileObject object)
{
    if (!node || !object) return std::nullopt;
    // A file has no node of its own, so its path is the listed node's path plus its Name, and its
    // owner is the listed node's owner.
    if (object->Kind == okFile) {
        if (!object->Path().empty()) return TObjectLocation{std::string(object->Path()), object};
        const TTreeNode* root = MediaRoot(node);
        const std::string base = RealPath(node);
        return TObjectLocation{JoinPath(base, PathSeparatorOf(root->Data->Path()), object->Name()),
                               root->Data};
    }
    // Any non-file object is reached through its child node, whose RealPath and owner apply.
    TTreeNode* child = ChildNodeOf(node, object);
    if (!child) return std::nullopt;
    return TObjectLocation{RealPath(child), MediaRoot(child)->Data};
}

std::string DriveTypeText(std::uint8_t driveType)
{
    switch (driveType) {
    case dtRemovable:
        return "REMOVABLE";
    case dtFixed:
        return "FIXED";
    case dtNetwork:
        return "NETWORK";
    case dtCdRom:
        return "CDROM";
    case dtRamDisk:
        return "RAMDISK";
    // Any unknown drive type gives "none".
    default:
        return "none";
    }
}

namespace {
bool SameIdentity(const TVolume& v, const TFileObject& owner)
{
    // Needs an equal drive type and a non-empty owner serial, compared without case, so an owner
    // without a serial never matches here.
    return v.DriveType == owner.DriveType() && !owner.SerialNumber().empty() &&
           SameTextIgnoringCase(v.SerialNumber, owner.SerialNumber());
}

std::optional<TVolume> FindVolume(IVolumeTable& volumes, const TFileObject& owner)
{
    // Still where it was scanned: the volume holding the stored path is preferred among copies
    // of the same medium (tmpfs and overlay mounts share their identity), and is the only way to
    // find an owner stored without a serial number.
    const std::string stored(owner.Path());
    // Only a stored path of this system (leading '/') can be checked in place; drive-letter paths
    // go straight to the serial search. The volume holding the path is accepted when ready, when
    // its identity agrees (if the owner has a serial), and when the path still exists as the right
    // kind: a directory unless the owner is a file or an archive.
    if (!stored.empty() && stored.front() == '/') {
        std::optional<TVolume> here = volumes.VolumeOf(stored);
        if (here && here->Ready && (owner.SerialNumber().empty() || SameIdentity(*here, owner)) &&
            PathExistsOnDisk(stored, !IsFileOnMedium(owner)))
            return here;
    }
    std::vector<TVolume> list = volumes.ListAll();
    // Mount-point order stands in for "the lower drive letter wins" between two copies.
    std::stable_sort(list.begin(), list.end(),
                     [](const TVolume& a, const TVolume& b) { return a.MountPoint < b.MountPoint; });
    // The first ready match in mount-point order wins; stable_sort keeps the table's own order
    // between equal mount points.
    for (TVolume& v : list)
        if (v.Ready && SameIdentity(v, owner)) return std::move(v);
    return std::nullopt;
}

bool IsDriveLetterPath(std::string_view path)
{
    // A letter followed by ':' marks a path stored on Windows, such as "D:\Music".
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// mountPoint + rest, where rest is a path below it starting with '/' (or empty).
std::string UnderMount(std::string_view mountPoint, std::string_view rest)
{
    // Slashes are trimmed on both sides so that exactly one joins them: ("/media/x/", "/Music")
    // gives "/media/x/Music", and mount "/" with an empty rest gives "/".
    std::string base(mountPoint);
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    while (!rest.empty() && rest.front() == '/')
        rest.remove_prefix(1);
    if (rest.empty()) return base.empty() ? "/" : base;
    return base + "/" + std::string(rest);
}

std::string WithoutTrailingSlash(std::string_view path)
{
    // Stops at one character so that "/" itself is kept.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return std::string(path);
}
} // namespace

TLocateResult LocateVolume(IVolumeTable& volumes, const TFileObject& owner, const TAskInsertVolume& ask)
{
    // Built once and shown again on every retry.
    const TInsertVolumeRequest request{std::string(ObjectCaption(owner)), std::string(owner.VolumeLabel()),
                                       std::string(owner.SerialNumber()), DriveTypeText(owner.DriveType())};
    // Retry loops back to search again; only Found, Skip or Cancel leave the loop.
    while (true) {
        if (auto v = FindVolume(volumes, owner)) return {TLocateStatus::Found, std::move(*v)};
        const TInsertVolumeAnswer answer = ask ? ask(request) : TInsertVolumeAnswer::Cancel;
        if (answer == TInsertVolumeAnswer::Skip) return {TLocateStatus::Skip, {}};
        if (answer == TInsertVolumeAnswer::Cancel) return {TLocateStatus::Cancel, {}};
    }
}

std::optional<std::string> PathOnVolume(std::string_view storedPath, const TFileObject& owner,
                                        const TVolume& volume, const TPathExists& exists)
{
    // Drops the "D:" and turns backslashes into slashes: "D:\Music\a.mp3" on mount "/media/usb"
    // gives "/media/usb/Music/a.mp3".
    if (IsDriveLetterPath(storedPath)) {
        std::string rest(storedPath.substr(2));
        std::replace(rest.begin(), rest.end(), '\\', '/');
        return UnderMount(volume.MountPoint, rest);
    }
    const std::string ownerPath = WithoutTrailingSlash(owner.Path());
    // Every other path is placed relative to the owner's Path, which must be a path of this
    // system.
    if (ownerPath.empty() || ownerPath.front() != '/') return std::nullopt;
    // Holds when storedPath equals base or continues with '/' right after it, so "/a/bc" is not
    // below "/a"; everything is below "/".
    const auto below = [&](std::string_view base) -> bool {
        return storedPath.starts_with(base) &&
               (storedPath.size() == base.size() || base == "/" || storedPath[base.size()] == '/');
    };
    if (!below(ownerPath)) return std::nullopt;
    // A disk's Path was its mount point, so the part after it moves under the new mount point:
    // owner "/mnt/old", stored "/mnt/old/a" and mount "/media/n" give "/media/n/a".
    if (owner.Kind == okDisk) return UnderMount(volume.MountPoint, storedPath.substr(ownerPath.size()));
    const bool ownerIsDirectory = !IsFileOnMedium(owner);
    // Still on this volume where it was scanned: the stored path is the path.
    const std::string mount = WithoutTrailingSlash(volume.MountPoint);
    // When the owner's Path lies under this volume's mount point and still exists, nothing was
    // remounted and the stored path is returned as it is.
    if (exists && (mount == "/" || below(mount)) && exists(ownerPath, ownerIsDirectory))
        return std::string(storedPath);
    // Tries suffixes of the owner's Path from shortest to longest. Owner "/home/u/pics" tries
    // mount+"/pics", then mount+"/u/pics", then mount+"/home/u/pics". The first that exists fixes
    // the cut, and the stored path from that same cut goes under the mount.
    for (std::size_t cut = ownerPath.rfind('/'); cut != std::string::npos;
         cut = cut == 0 ? std::string::npos : ownerPath.rfind('/', cut - 1)) {
        const std::string candidate = UnderMount(volume.MountPoint, std::string_view(ownerPath).substr(cut));
        if (exists && exists(candidate, ownerIsDirectory))
            return UnderMount(volume.MountPoint, storedPath.substr(cut));
    }
    return std::nullopt;
}

namespace {
enum class TStep { Next, Stop };

// Locates the owner's medium and gives the current path of the object there (empty when it
// cannot be placed on it); nullopt after Skip or Cancel (cancelled tells which).
std::optional<std::string> Resolve(const TObjectLocation& where, IVolumeTable& volumes,
                                   const TOpenOnMedia& how, bool& cancelled)
{
    // Reset first so that a Skip leaves it false.
    cancelled = false;
    const TLocateResult found = LocateVolume(volumes, *where.Owner, how.AskInsertVolume);
    if (found.Status != TLocateStatus::Found) {
        cancelled = found.Status == TLocateStatus::Cancel;
        return std::nullopt;
    }
    auto path = PathOnVolume(where.Path, *where.Owner, found.Volume, how.Exists);
    // A found volume where the path cannot be placed gives an empty string, which Exists treats as
    // missing.
    return path ? std::move(*path) : std::string();
}

void Act(bool explore, const std::string& path, bool isFile, const TOpenOnMedia& how)
{
    if (!explore) {
        if (how.Open) how.Open(path);
        return;
    }
    if (!how.Explore) return;
    // A folder is shown as itself with no item to point at.
    if (!isFile) return how.Explore(path, {});
    // A file is shown inside its folder, meaning everything up to and including the last
    // separator: "/m/a/b.txt" gives folder "/m/a/" and item "/m/a/b.txt".
    const std::size_t slash = path.find_last_of("/\\");
    how.Explore(slash == std::string::npos ? path : path.substr(0, slash + 1), path);
}

bool Exists(const TOpenOnMedia& how, const std::string& path, bool isFile)
{
    // Asks about a directory for anything but files and archives.
    return !path.empty() && how.Exists && how.Exists(path, !isFile);
}

void RunOnNode(bool explore, TTreeNode* node, IVolumeTable& volumes, const TOpenOnMedia& how)
{
    bool cancelled = false;
    const TObjectLocation where{RealPath(node), MediaRoot(node)->Data};
    const auto path = Resolve(where, volumes, how, cancelled);
    // A skipped or cancelled volume ends the command quietly.
    if (!path) return;
    const bool isFile = IsFileOnMedium(*node->Data);
    if (Exists(how, *path, isFile))
        Act(explore, *path, isFile, how);
    else if (how.ShowCannotExecute)
        how.ShowCannotExecute();
}

// One listed object; Stop ends the command.
TStep RunOnRow(bool explore, TTreeNode* node, PFileObject o, std::size_t selectedCount, IVolumeTable& volumes,
               const TOpenOnMedia& how)
{
    const auto where = ListedObjectLocation(node, o);
    if (!where) return TStep::Next;
    bool cancelled = false;
    const auto path = Resolve(*where, volumes, how, cancelled);
    // Cancel ends the whole command; Skip moves on to the next row.
    if (!path) return cancelled ? TStep::Stop : TStep::Next;
    const bool isFile = IsFileOnMedium(*o);
    if (Exists(how, *path, isFile)) {
        Act(explore, *path, isFile, how);
        return TStep::Next;
    }
    // Opening a single missing row reports it and stops. With several rows, or when exploring, the
    // user is asked whether to go on, and an absent question stops.
    if (!explore && selectedCount < 2) {
        if (how.ShowCannotExecute) how.ShowCannotExecute();
        return TStep::Stop;
    }
    return how.AskContinue && how.AskContinue(ObjectCaption(*o)) ? TStep::Next : TStep::Stop;
}

void Run(bool explore, const TBrowseSelection& selection, IVolumeTable& volumes, const TOpenOnMedia& how)
{
    TTreeNode* node = selection.Node;
    if (!node || !node->Data) return;
    if (selection.Focus == TFocus::Tree) return RunOnNode(explore, node, volumes, how);
    if (selection.Focus != TFocus::Contents || !node->Data->Children) return;
    // A copy: the callbacks may run the GUI event loop, which must not pull rows from under us.
    const TObjectList rows = *node->Data->Children;
    const auto& chosen = selection.SelectedItems;
    for (PFileObject o : rows) {
        // Groups are skipped, and rows run in the list's order, not the selection's.
        if (o->Kind == okGroup || std::find(chosen.begin(), chosen.end(), o) == chosen.end()) continue;
        if (RunOnRow(explore, node, o, chosen.size(), volumes, how) == TStep::Stop) return;
    }
}
} // namespace

void ExecuteObjects(const TBrowseSelection& selection, IVolumeTable& volumes, const TOpenOnMedia& how)
{
    Run(false, selection, volumes, how);
}

void ExploreObjects(const TBrowseSelection& selection, IVolumeTable& volumes, const TOpenOnMedia& how)
{
    Run(true, selection, volumes, how);
}

} // namespace dexorin

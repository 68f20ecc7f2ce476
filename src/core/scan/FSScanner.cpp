#include "scan/FSScanner.h"

#include "platform/FileAttributes.h"
#include "platform/MountTable.h"
#include "scan/Descriptions.h"
#include "util/Dates.h"
#include "util/Format.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <unordered_set>

namespace dexorin {

namespace {

// "Just below normal": the walk yields to the interface without starving on a busy machine.
constexpr int kBelowNormalNice = 5;

void LowerThreadPriority()
{
    const auto tid = static_cast<id_t>(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, tid);
    if (errno == 0) (void)setpriority(PRIO_PROCESS, tid, std::min(current + kBelowNormalNice, 19));
}

// O_NOATIME spares the disk an inode write per folder, but only the owner (or root) may ask for
// it: after the first EPERM the walk stops asking.
int OpenDirectory(int dirFd, const char* name, bool followLinks, std::atomic<bool>& noAtime)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW);
    if (noAtime.load(std::memory_order_relaxed)) {
        const int fd = openat(dirFd, name, flags | O_NOATIME);
        if (fd >= 0 || errno != EPERM) return fd;
        noAtime.store(false, std::memory_order_relaxed);
    }
    return openat(dirFd, name, flags);
}

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// True when the folder holds no entry besides "." and "..". Reads through a description of its
// own so that dirFd's listing still starts at the beginning.
bool IsEmptyDirectory(int dirFd)
{
    const int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    bool empty = true;
    while (const dirent* entry = readdir(dir)) {
        if (!IsDotOrDotDot(entry->d_name)) {
            empty = false;
            break;
        }
    }
    closedir(dir);
    return empty;
}

constexpr long kBtrfsMagic = 0x9123683E;

bool IsBtrfs(int fd)
{
    struct statfs fs {};
    return fstatfs(fd, &fs) == 0 && static_cast<long>(fs.f_type) == kBtrfsMagic;
}

double DateOf(const struct stat& st)
{
    return UnixTimeToDate(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

std::string WithoutTrailingSlashes(const std::string& path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

std::string CanonicalPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : WithoutTrailingSlashes(path);
}

// Appends "/name" (no doubled separator) and gives the length to restore afterwards.
std::size_t PushName(std::string& path, const char* name)
{
    const std::size_t length = path.size();
    if (path.empty() || path.back() != '/') path.push_back('/');
    path.append(name);
    return length;
}

PFileObject MakeDisk(const TVolume& volume)
{
    PFileObject disk = NewObject(volume.MountPoint, okDisk, true);
    disk->SetPath(volume.MountPoint == "/" ? volume.MountPoint : volume.MountPoint + "/");
    // A volume without a label is shown as its mount point alone, without a leading blank.
    disk->SetDisplayName((volume.Label.empty() ? "(" : volume.Label + " (") + volume.MountPoint + ")");
    disk->Size = volume.Ready ? volume.TotalBytes : 0;
    return disk;
}

std::uint16_t TopAttributes(const std::string& path, const std::string& name, const struct stat& st)
{
    const std::size_t slash = path.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return DerivedAttributes(name, st);
    const std::uint16_t bits = EntryAttributes(AttributeSourceOf(fd), fd, name.c_str(), st);
    close(fd);
    return bits;
}

PFileObject MakeEntryObject(const std::string& trimmed)
{
    const std::size_t slash = trimmed.rfind('/');
    const std::string name =
        (slash == std::string::npos || trimmed == "/") ? trimmed : trimmed.substr(slash + 1);
    struct stat st {};
    if (stat(trimmed.c_str(), &st) != 0) return NewObject(name, okNone, false);
    const bool isDir = S_ISDIR(st.st_mode);
    PFileObject object = NewObject(name, isDir ? okFolder : okFile, isDir);
    object->Size = isDir ? 0 : static_cast<std::int64_t>(st.st_size);
    object->Date = DateOf(st);
    object->Attributes = TopAttributes(trimmed, name, st);
    return object;
}

void ApplyDriveFields(TFileObject& object, const std::optional<TVolume>& volume)
{
    if (!volume) return;
    object.SetDriveType(volume->DriveType);
    if (!volume->Ready) return;
    object.SetVolumeLabel(volume->Label);
    object.SetSerialNumber(volume->SerialNumber);
    object.SetFileSystem(volume->FileSystem);
    object.SetDiskSize(volume->TotalBytes);
    object.SetDiskFree(volume->FreeBytes);
}

// A link to a file (or FIFO, device) takes its target's size and date; a link to a folder or a
// link that leads nowhere is a plain file of size 0 with the link's own date.
void ResolveLink(int dirFd, const char* name, struct stat& st)
{
    struct stat target {};
    if (fstatat(dirFd, name, &target, AT_NO_AUTOMOUNT) == 0 && !S_ISDIR(target.st_mode)) {
        st = target;
        return;
    }
    st.st_size = 0;
    st.st_mode = S_IFREG | 0777;
}

} // namespace

// What stays the same while one top-level folder is walked.
struct TFSScanner::TWalk {
    dev_t Device = 0;
    TAttributeSource Attributes = TAttributeSource::Derived;
    std::size_t TopLength = 0; // length of the top folder's path without trailing '/'
    // Mount points below the top folder, as "/rel/path" relative to it.
    std::unordered_set<std::string> MountPoints;
    std::atomic<bool>* NoAtime = nullptr;

    bool Btrfs = false; // the top folder lies on btrfs

    [[nodiscard]] bool IsListedMountPoint(const std::string& path) const
    {
        return !MountPoints.empty() && MountPoints.count(path.substr(TopLength)) != 0;
    }
    // Every btrfs subvolume has a device number of its own, mounted or not: a subvolume nested in
    // the walked one is part of the same volume unless the mount table lists it.
    [[nodiscard]] bool IsNestedSubvolume(int fd) const { return Btrfs && fd >= 0 && IsBtrfs(fd); }
};

namespace {
std::atomic<bool> g_noAtime{true};
} // namespace

// --- TScanThread ---

TScanThread::TScanThread(TFSScanner& scanner)
    : m_thread([&scanner] {
          LowerThreadPriority();
          scanner.Execute();
      })
{}

TScanThread::~TScanThread()
{
    Join();
}

void TScanThread::Join()
{
    if (m_thread.joinable()) m_thread.join();
}

// --- TFSScanner: control ---

TFSScanner::TFSScanner() : m_ownVolumes(MakeSystemVolumeTable()), m_volumes(*m_ownVolumes) {}

TFSScanner::TFSScanner(IVolumeTable& volumes) : m_volumes(volumes) {}

TFSScanner::~TFSScanner()
{
    Abort();
    if (m_thread) m_thread->Join();
    FreeObjects(m_items); // what nobody took
}

bool TFSScanner::Start()
{
    if (m_active.load()) return false;
    m_thread.reset(); // joins a worker that has ended
    Prepare();
    m_thread = std::make_unique<TScanThread>(*this);
    return true;
}

void TFSScanner::Run()
{
    if (m_active.load()) return;
    m_thread.reset();
    Prepare();
    Execute();
}

void TFSScanner::Prepare()
{
    m_aborted = false;
    m_paused = false;
    m_active = true;
    const std::lock_guard lock(m_endMutex);
    m_ended = false;
}

void TFSScanner::Pause()
{
    m_paused = true;
}

void TFSScanner::Resume()
{
    const std::lock_guard lock(m_pauseMutex);
    m_paused = false;
    m_pauseSignal.notify_all();
}

void TFSScanner::Abort()
{
    const std::lock_guard lock(m_pauseMutex);
    m_aborted = true;
    m_pauseSignal.notify_all();
}

void TFSScanner::WaitWhilePaused()
{
    if (!m_paused.load()) return;
    std::unique_lock lock(m_pauseMutex);
    m_pauseSignal.wait(lock, [this] { return !m_paused.load() || m_aborted.load(); });
}

bool TFSScanner::CheckPoint()
{
    WaitWhilePaused();
    if (!m_aborted.load()) return false;
    Statistics.Running = false;
    return true;
}

bool TFSScanner::WaitForEnd(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_endMutex);
    return m_endSignal.wait_for(lock, timeout, [this] { return m_ended; });
}

void TFSScanner::MarkEnded()
{
    const std::lock_guard lock(m_endMutex);
    m_ended = true;
    m_endSignal.notify_all();
}

TScanProgress TFSScanner::Progress() const
{
    TScanProgress p;
    p.TotalSize = m_pTotalSize.load(std::memory_order_relaxed);
    p.FileCount = m_pFiles.load(std::memory_order_relaxed);
    p.FolderCount = m_pFolders.load(std::memory_order_relaxed);
    p.DiskCount = m_pDisks.load(std::memory_order_relaxed);
    p.DescriptionCount = m_pDescriptions.load(std::memory_order_relaxed);
    p.ArchiveCount = m_pArchives.load(std::memory_order_relaxed);
    p.Active = m_active.load();
    const std::lock_guard lock(m_pathMutex);
    p.CurrentPath = m_currentPath;
    return p;
}

void TFSScanner::Publish()
{
    m_pTotalSize.store(Statistics.TotalSize, std::memory_order_relaxed);
    m_pFiles.store(Statistics.FileCount, std::memory_order_relaxed);
    m_pFolders.store(Statistics.FolderCount, std::memory_order_relaxed);
    m_pDisks.store(Statistics.DiskCount, std::memory_order_relaxed);
    m_pDescriptions.store(Statistics.DescriptionCount(), std::memory_order_relaxed);
    m_pArchives.store(Statistics.ArchiveCount(), std::memory_order_relaxed);
}

void TFSScanner::SetCurrentPath(const std::string& path)
{
    const std::lock_guard lock(m_pathMutex);
    m_currentPath = path;
}

// --- the run ---

TOwnedObjects TFSScanner::TakeItems()
{
    TOwnedObjects taken;
    taken.reserve(m_items.size());
    for (PFileObject o : m_items)
        taken.emplace_back(o);
    m_items.clear();
    return taken;
}

void TFSScanner::Execute()
{
    FreeObjects(m_items);
    Current = nullptr;
    Statistics = TSearchStat{};
    Statistics.Running = true;
    Publish();
    m_acceptAll = std::find(Masks.begin(), Masks.end(), "*") != Masks.end();
    // Nothing may escape the worker: whatever goes wrong, what was built stays in the items and
    // OnEndScan still follows.
    try {
        for (const std::string& path : Paths) {
            if (CheckPoint()) break;
            ScanPath(path);
        }
    } catch (...) {
    }
    Publish();
    try {
        if (OnEndScan) OnEndScan();
    } catch (...) {
    }
    // Only now: a handler of OnEndScan that calls Start() must be refused, not join its own thread.
    m_active = false;
    MarkEnded();
}

PFileObject TFSScanner::ObjectFromPath(const std::string& path)
{
    return dexorin::ObjectFromPath(m_volumes, path);
}

void TFSScanner::ScanPath(const std::string& path)
{
    PFileObject object = ObjectFromPath(path);
    Current = object;
    switch (object->Kind) {
    case okDisk:
        ++Statistics.DiskCount;
        break;
    case okFolder:
        ++Statistics.FolderCount;
        break;
    case okFile:
        ++Statistics.FileCount;
        Statistics.TotalSize += object->Size;
        break;
    default:
        break;
    }
    if (object->Kind != okNone) m_items.push_back(object);
    Publish();
    if (object->Kind == okDisk || object->Kind == okFolder)
        WalkTop(path, object);
    else if (object->Kind == okFile)
        ScanTopFile(path, *object);
    if (!m_aborted.load() && OnEndScanItem) OnEndScanItem(object);
    if (object->Kind == okNone) {
        Current = nullptr;
        FreeObjectTree(object);
    }
}

void TFSScanner::ScanTopFile(const std::string& path, TFileObject& file)
{
    if (Options.DescActive) RunExtraction(path, file);
    // A file given directly keeps its archive counters out of the statistics.
    if (Options.BrowseInside) (void)RunArchiveStep(path, file);
    Publish();
}

void TFSScanner::WalkTop(const std::string& path, PFileObject top)
{
    TWalk walk;
    walk.NoAtime = &g_noAtime;
    const int fd = OpenDirectory(AT_FDCWD, path.c_str(), true, g_noAtime);
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) == 0) walk.Device = st.st_dev;
    if (fd >= 0) walk.Attributes = AttributeSourceOf(fd);
    walk.Btrfs = fd >= 0 && IsBtrfs(fd);
    const std::string canonical = CanonicalPath(path);
    for (const std::string& mountPoint : m_volumes.MountPoints()) {
        if (mountPoint == canonical || !IsPathUnder(mountPoint, canonical)) continue;
        walk.MountPoints.insert(canonical == "/" ? mountPoint : mountPoint.substr(canonical.size()));
    }
    std::string dirPath = path;
    walk.TopLength = WithoutTrailingSlashes(path).size();
    if (walk.TopLength == 1 && path.front() == '/') walk.TopLength = 0;
    (void)WalkDirectory(fd, dirPath, top, walk);
}

std::int64_t TFSScanner::WalkDirectory(int dirFd, std::string& dirPath, PFileObject folder, TWalk& walk)
{
    if (m_aborted.load()) {
        if (dirFd >= 0) close(dirFd);
        return 0;
    }
    SetCurrentPath(dirPath);
    if (OnProgress) OnProgress(dirPath, Statistics);
    std::optional<TDescriptionList> descriptions;
    if (dirFd >= 0 && Options.DescActive && Options.ReadMe) descriptions = LoadDescriptIonAt(dirFd);
    DIR* dir = dirFd >= 0 ? fdopendir(dirFd) : nullptr;
    if (!dir && dirFd >= 0) close(dirFd);
    std::int64_t sum = 0;
    bool stopped = false;
    while (dir) {
        const dirent* entry = readdir(dir);
        if (!entry) break;
        if (CheckPoint()) {
            stopped = true;
            break;
        }
        if (IsDotOrDotDot(entry->d_name) || entry->d_name[0] == '\0') continue;
        AddEntry(dirfd(dir), entry->d_name, dirPath, folder, walk, descriptions ? &*descriptions : nullptr,
                 sum);
    }
    if (dir) closedir(dir);
    if (!stopped && folder->Kind != okDisk && folder->Kind != okArchive) folder->Size = sum;
    return sum;
}

void TFSScanner::AddEntry(int dirFd, const char* name, std::string& dirPath, PFileObject folder, TWalk& walk,
                          const TDescriptionList* descriptions, std::int64_t& sum)
{
    struct stat st {};
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) return; // vanished
    if (S_ISLNK(st.st_mode)) {
        ResolveLink(dirFd, name, st);
        const std::uint16_t attributes = DerivedAttributes(name, st);
        AddFile(dirFd, name, st, attributes, dirPath, folder, descriptions, sum);
        return;
    }
    const std::uint16_t attributes = EntryAttributes(walk.Attributes, dirFd, name, st);
    if (S_ISDIR(st.st_mode))
        AddFolder(dirFd, name, st, attributes, dirPath, folder, walk, descriptions, sum);
    else
        AddFile(dirFd, name, st, attributes, dirPath, folder, descriptions, sum);
}

void TFSScanner::AddFolder(int dirFd, const char* name, const struct stat& st, std::uint16_t attributes,
                           std::string& dirPath, PFileObject folder, TWalk& walk,
                           const TDescriptionList* descriptions, std::int64_t& sum)
{
    if (!Options.Recurse || (Options.IgnoreHiddenFolders && (attributes & faHidden))) return;
    const std::size_t parentLength = PushName(dirPath, name);
    bool mountPoint = walk.IsListedMountPoint(dirPath);
    int fd = mountPoint ? -1 : OpenDirectory(dirFd, name, false, *walk.NoAtime);
    if (!mountPoint && st.st_dev != walk.Device && !walk.IsNestedSubvolume(fd)) {
        mountPoint = true;
        if (fd >= 0) close(fd);
        fd = -1;
    }
    // A folder that cannot be listed may well hold something: it is recorded, not skipped.
    if (Options.IgnoreEmptyFolders && (mountPoint || (fd >= 0 && IsEmptyDirectory(fd)))) {
        if (fd >= 0) close(fd);
        dirPath.resize(parentLength);
        return;
    }
    ++Statistics.FolderCount;
    PFileObject object = NewObject(name, okFolder, true);
    object->Date = DateOf(st);
    object->Attributes = attributes;
    if (descriptions) object->SetComment(descriptions->Find(name));
    if (Options.DescActive && (Options.ReadMe || Options.IdDiz))
        object->SetComment(fd >= 0 ? FolderDescriptionAt(fd, Options.ReadMe, Options.IdDiz) : std::string());
    AppendChild(folder, object);
    Publish();
    if (CheckPoint()) {
        if (fd >= 0) close(fd);
    } else {
        sum += WalkDirectory(fd, dirPath, object, walk);
    }
    dirPath.resize(parentLength);
}

void TFSScanner::AddFile(int /*dirFd*/, const char* name, const struct stat& st, std::uint16_t attributes,
                         std::string& dirPath, PFileObject folder, const TDescriptionList* descriptions,
                         std::int64_t& sum)
{
    const auto size = static_cast<std::int64_t>(st.st_size);
    if ((Options.IgnoreHiddenFiles && (attributes & faHidden)) || (Options.IgnoreZeroFiles && size == 0) ||
        Options.OnlyFolders || (!m_acceptAll && !MatchesAnyMask(name, Masks)))
        return;
    ++Statistics.FileCount;
    Statistics.TotalSize += size;
    Publish();
    PFileObject object = NewObject(name, okFile, false);
    object->Size = size;
    object->Date = DateOf(st);
    object->Attributes = attributes;
    if (descriptions) object->SetComment(descriptions->Find(name));
    const bool needsPath = Options.DescActive || (Options.BrowseInside && ArchiveHook);
    if (needsPath) {
        const std::size_t parentLength = PushName(dirPath, name);
        const std::string fullPath = dirPath;
        dirPath.resize(parentLength);
        if (Options.DescActive) RunExtraction(fullPath, *object);
        if (OnFindFile) OnFindFile(dirPath, object);
        if (Options.BrowseInside) AddArchiveCounters(RunArchiveStep(fullPath, *object));
    } else if (OnFindFile) {
        OnFindFile(dirPath, object);
    }
    AppendChild(folder, object);
    sum += object->Size;
    if (needsPath) Publish(); // the steps may have counted descriptions and archives
}

void TFSScanner::AddArchiveCounters(const TArchiveCounters& c)
{
    Statistics.ZipCount += c.Zip;
    Statistics.RarCount += c.Rar;
    Statistics.TarCount += c.Tar;
    Statistics.CabCount += c.Cab;
    Statistics.AceCount += c.Ace;
}

void TFSScanner::RunExtraction(const std::string& fullPath, TFileObject& file)
{
    // The steps promise not to throw; if one does anyway, the file keeps what it has and the
    // walk goes on rather than losing the rest of the volume.
    try {
        RunLinkStep(Options, fullPath, file, Statistics);
    } catch (...) {
    }
    if (!ExtractionHook) return;
    WaitWhilePaused();
    try {
        ExtractionHook(fullPath, file, Statistics);
    } catch (...) {
    }
}

TArchiveCounters TFSScanner::RunArchiveStep(const std::string& fullPath, TFileObject& file)
{
    if (!ArchiveHook) return {};
    try {
        return ArchiveHook(fullPath, file);
    } catch (...) {
        return {};
    }
}

// --- the top-level object ---

PFileObject ObjectFromPath(IVolumeTable& volumes, const std::string& path)
{
    const std::string trimmed = WithoutTrailingSlashes(path);
    const std::string canonical = CanonicalPath(trimmed);
    const std::optional<TVolume> volume = volumes.VolumeOf(canonical);
    PFileObject object = nullptr;
    if (volume && volume->MountPoint == canonical) {
        object = MakeDisk(*volume);
    } else {
        object = MakeEntryObject(trimmed);
        object->SetPath(path);
    }
    ApplyDriveFields(*object, volume);
    return object;
}

} // namespace dexorin

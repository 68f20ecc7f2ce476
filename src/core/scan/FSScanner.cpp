#include "core/scan/FSScanner.h"

#include "core/scan/Descriptions.h"
#include "core/util/Dates.h"
#include "core/util/FileIo.h"
#include "core/util/Format.h"
#include "core/util/Log.h"
#include "platform/FileAttributes.h"
#include "platform/MountTable.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <new>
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

std::string CanonicalPath(IVolumeTable& volumes, const std::string& path)
{
    return WithoutTrailingSlashes(volumes.ResolvePath(path));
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

// The identity is known whether or not the volume answered for its sizes: a sync must be able
// to find the volume again either way.
void ApplyDriveFields(TFileObject& object, const std::optional<TVolume>& volume)
{
    if (!volume) return;
    object.SetDriveType(volume->DriveType);
    object.SetVolumeLabel(volume->Label);
    object.SetSerialNumber(volume->SerialNumber);
    object.SetFileSystem(volume->FileSystem);
    if (!volume->Ready) return;
    object.SetDiskSize(volume->TotalBytes);
    object.SetDiskFree(volume->FreeBytes);
}

// Reads the whole listing of the open folder fd into names, each name followed by a '\0',
// without "." and "..". Gives 0, or the error that stopped the listing (names keeps what was
// read before it). Reading the listing at once lets the walk close the folder's descriptor while
// it is deeper down; the names of one folder are small beside the objects made of them.
int ReadListing(int fd, std::string& names)
{
    alignas(dirent64) char buffer[32768];
    while (true) {
        const ssize_t n = RetryOnInterrupt([&] { return getdents64(fd, buffer, sizeof buffer); });
        if (n == 0) return 0;
        if (n < 0) return errno;
        for (ssize_t pos = 0; pos < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + pos);
            pos += entry->d_reclen;
            if (IsDotOrDotDot(entry->d_name) || entry->d_name[0] == '\0') continue;
            names.append(entry->d_name);
            names.push_back('\0');
        }
    }
}

// How many folder descriptors a walk keeps open: an eighth of the process's limit, so that the
// steps (archives, plug-ins, descriptions) and the rest of the program keep the remainder.
std::size_t FolderDescriptorBudget()
{
    struct rlimit limit {};
    rlim_t soft = 1024;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) soft = limit.rlim_cur;
    if (soft == RLIM_INFINITY || soft > 4096) soft = 4096;
    return std::max<std::size_t>(2, static_cast<std::size_t>(soft / 8));
}

bool IsOutOfDescriptors(int error)
{
    return error == EMFILE || error == ENFILE;
}

// Errors that mean the entry went away (or was replaced) between listing and opening it.
bool IsVanished(int error)
{
    return error == ENOENT || error == ENOTDIR || error == ELOOP;
}

// Whether the process may read a file, decided from the mode bits its stat already gave. The
// scan does not ask the kernel for every file: only files the bits refuse are checked with
// access(), which also weighs ACLs and capabilities (root reads them anyway).
class TReaderIdentity {
public:
    TReaderIdentity() : m_uid(geteuid()), m_gid(getegid())
    {
        const int count = getgroups(0, nullptr);
        if (count <= 0) return;
        m_groups.resize(static_cast<std::size_t>(count));
        m_groups.resize(static_cast<std::size_t>(std::max(0, getgroups(count, m_groups.data()))));
    }

    [[nodiscard]] bool ModeAllowsReading(const struct stat& st) const
    {
        if (st.st_uid == m_uid) return (st.st_mode & S_IRUSR) != 0;
        if (st.st_gid == m_gid || std::find(m_groups.begin(), m_groups.end(), st.st_gid) != m_groups.end())
            return (st.st_mode & S_IRGRP) != 0;
        return (st.st_mode & S_IROTH) != 0;
    }

private:
    uid_t m_uid;
    gid_t m_gid;
    std::vector<gid_t> m_groups;
};

} // namespace

// One folder on the walk's stack. Its listing is read when it is entered; its descriptor may be
// closed ("parked") while deeper folders are walked, and is reopened when the walk comes back.
struct TFSScanner::TFrame {
    PFileObject Folder = nullptr;
    int Fd = -1; // -1 while parked
    dev_t Device = 0;
    ino_t Inode = 0;
    std::string Names;          // the listing, each name ending in '\0'
    std::size_t Next = 0;       // offset of the next name to record
    std::size_t NameStart = 0;  // where the folder's own name starts in TWalk::Path
    std::size_t PathLength = 0; // TWalk::Path's length for this folder
    std::optional<TDescriptionList> Descriptions;
    std::int64_t Sum = 0; // sizes recorded below the folder so far

    [[nodiscard]] bool Done() const { return Next >= Names.size(); }
};

// What stays the same while one top-level folder is walked, and the walk's stack.
struct TFSScanner::TWalk {
    dev_t Device = 0;
    TAttributeSource Attributes = TAttributeSource::Derived;
    std::size_t TopLength = 0; // length of the top folder's path without trailing '/'
    // Mount points below the top folder, as "/rel/path" relative to it.
    std::unordered_set<std::string> MountPoints;
    std::atomic<bool>* NoAtime = nullptr;

    bool Btrfs = false; // the top folder lies on btrfs
    TReaderIdentity Reader;

    std::string Path;     // the folder being read, then the entry being added
    std::string FilePath; // the file the steps run on; kept to reuse its storage
    // A deque: references to frames stay valid while deeper ones are pushed.
    std::deque<TFrame> Stack;
    std::size_t OpenFrames = 0; // frames whose descriptor is open
    std::size_t Budget = 2;     // the most frames kept open
    std::size_t ParkFrom = 0;   // no frame below this index is open

    TWalk() = default;
    TWalk(const TWalk&) = delete;
    TWalk& operator=(const TWalk&) = delete;
    // Whatever way the walk ends (abort, an error), no descriptor stays open.
    ~TWalk()
    {
        for (TFrame& frame : Stack)
            if (frame.Fd >= 0) close(frame.Fd);
    }

    [[nodiscard]] bool IsListedMountPoint(const std::string& path) const
    {
        return !MountPoints.empty() && MountPoints.count(path.substr(TopLength)) != 0;
    }
    // Every btrfs subvolume has a device number of its own, mounted or not: a subvolume nested in
    // the walked one is part of the same volume unless the mount table lists it.
    [[nodiscard]] bool IsNestedSubvolume(int fd) const { return Btrfs && fd >= 0 && IsBtrfs(fd); }

    // Closes the descriptor of the shallowest open frame below the deepest one (which the walk
    // is reading). False when there is none to close.
    bool ParkOne()
    {
        // Frames are parked from the top down and reopened from the bottom up, so the open ones
        // lie above ParkFrom and the search stays short.
        ParkFrom = std::min(ParkFrom, Stack.size());
        for (std::size_t i = ParkFrom; i + 1 < Stack.size(); ParkFrom = ++i) {
            if (Stack[i].Fd < 0) continue;
            close(Stack[i].Fd);
            Stack[i].Fd = -1;
            --OpenFrames;
            return true;
        }
        return false;
    }

    // Opens name in the deepest folder as a folder to walk, making room within the budget, and
    // closing shallower folders when the process runs out of descriptors anyway.
    int OpenChild(const char* name)
    {
        while (OpenFrames >= Budget && ParkOne()) {
        }
        int fd = OpenDirectory(Stack.back().Fd, name, false, *NoAtime);
        while (fd < 0 && IsOutOfDescriptors(errno) && ParkOne())
            fd = OpenDirectory(Stack.back().Fd, name, false, *NoAtime);
        return fd;
    }

    [[nodiscard]] static bool IsFolderOf(int fd, const TFrame& frame)
    {
        struct stat st {};
        return fstat(fd, &st) == 0 && st.st_dev == frame.Device && st.st_ino == frame.Inode;
    }

    // Reopens the parked frame at index from the top folder's path down, one name at a time
    // (the path may be longer than PATH_MAX). -1 with errno set when that fails or leads to
    // another folder than the one walked.
    int ReopenByPath(std::size_t index)
    {
        const std::string top = Path.substr(0, Stack[0].PathLength);
        int fd = OpenDirectory(AT_FDCWD, top.c_str(), true, *NoAtime);
        for (std::size_t k = 1; k <= index && fd >= 0; ++k) {
            const TFrame& f = Stack[k];
            const std::string name = Path.substr(f.NameStart, f.PathLength - f.NameStart);
            const int next = OpenDirectory(fd, name.c_str(), false, *NoAtime);
            const int error = errno;
            close(fd);
            fd = next;
            errno = error;
        }
        if (fd >= 0 && !IsFolderOf(fd, Stack[index])) {
            close(fd);
            errno = ESTALE;
            return -1;
        }
        return fd;
    }
};

namespace {
std::atomic<bool> g_noAtime{true};
} // namespace

// --- TFSScanner: control ---

TFSScanner::TListing TFSScanner::ListFolder(int fd)
{
    TListing listing;
    if (fd >= 0) listing.Error = ReadListing(fd, listing.Names);
    return listing;
}

TFSScanner::TFSScanner(IVolumeTable& volumes) : m_volumes(volumes) {}

TFSScanner::~TFSScanner()
{
    Abort();
    m_worker.Join();
    FreeObjects(m_items); // what nobody took
}

bool TFSScanner::Start()
{
    if (m_active.load()) return false;
    m_worker.Join(); // a walk that has ended
    Prepare();
    m_worker.Start([this](std::stop_token) {
        LowerThreadPriority();
        Execute();
    });
    return true;
}

void TFSScanner::Run()
{
    if (m_active.load()) return;
    m_worker.Join();
    Prepare();
    Execute();
}

void TFSScanner::Prepare()
{
    m_worker.Reset();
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
    m_worker.RequestStop(); // also ends the wait of a paused walk
}

void TFSScanner::WaitWhilePaused()
{
    if (!m_paused.load()) return;
    std::unique_lock lock(m_pauseMutex);
    m_pauseSignal.wait(lock, m_worker.StopToken(), [this] { return !m_paused.load(); });
}

bool TFSScanner::CheckPoint()
{
    WaitWhilePaused();
    if (!m_worker.StopRequested()) return false;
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
    Unreadable.clear();
    Failure.clear();
    Current = nullptr;
    Statistics = TSearchStat{};
    Statistics.Running = true;
    Publish();
    m_acceptAll = std::find(Masks.begin(), Masks.end(), "*") != Masks.end();
    // Nothing may escape the worker: whatever goes wrong, what was built stays in the items, the
    // reason is kept in Failure and OnEndScan still follows.
    try {
        for (const std::string& path : Paths) {
            if (CheckPoint()) break;
            ScanPath(path);
        }
    } catch (const std::bad_alloc&) {
        Failure = "out of memory";
    } catch (const std::exception& e) {
        Failure = e.what();
        if (Failure.empty()) Failure = "unknown error";
    } catch (...) {
        Failure = "unknown error";
    }
    Publish();
    try {
        if (OnEndScan) OnEndScan();
    } catch (const std::bad_alloc&) {
        if (Failure.empty()) Failure = "out of memory";
    } catch (...) {
        // The end handler's own trouble is its own: the walk's results stand.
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
    if (!m_worker.StopRequested() && OnEndScanItem) OnEndScanItem(object);
    if (object->Kind == okNone) {
        Current = nullptr;
        FreeObjectTree(object);
    }
}

void TFSScanner::ScanTopFile(const std::string& path, TFileObject& file)
{
    struct stat st {};
    const bool regular = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const bool wantsContents =
        (Options.DescActive && (ExtractionHook || (Options.Links && IsInternetShortcut(file.Name())))) ||
        (Options.BrowseInside && ArchiveHook);
    if (regular && wantsContents && faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0 &&
        !IsVanished(errno)) {
        NoteUnreadable(file, path, std::strerror(errno), TReadProblem::FileNotRead);
        Publish();
        return;
    }
    if (Options.DescActive) RunExtraction(path, AT_FDCWD, path.c_str(), file);
    // A file given directly keeps its archive counters out of the statistics.
    if (Options.BrowseInside) (void)RunArchiveStep(path, file);
    Publish();
}

void TFSScanner::NoteUnreadable(TFileObject& object, const std::string& path, std::string reason,
                                TReadProblem problem)
{
    object.SetReadProblem(problem);
    ++Statistics.UnreadableCount;
    Log(TLogLevel::Info, logcat::Scan, "cannot read '" + path + "': " + reason);
    Unreadable.push_back({path, std::move(reason), problem != TReadProblem::FileNotRead});
}

void TFSScanner::WalkTop(const std::string& path, PFileObject top)
{
    TWalk walk;
    walk.NoAtime = &g_noAtime;
    walk.Budget = FolderDescriptorBudget();
    walk.Path = path;
    const int fd = OpenDirectory(AT_FDCWD, path.c_str(), true, g_noAtime);
    if (fd < 0) {
        NoteUnreadable(*top, path, std::strerror(errno), TReadProblem::FolderNotOpened);
        (void)EnterFolder(-1, top, 0, {}, walk); // reported as entered, with nothing in it
        return;
    }
    struct stat st {};
    if (fstat(fd, &st) == 0) walk.Device = st.st_dev;
    walk.Attributes = AttributeSourceOf(fd);
    walk.Btrfs = IsBtrfs(fd);
    const std::string canonical = CanonicalPath(m_volumes, path);
    for (const std::string& mountPoint : m_volumes.MountPoints()) {
        if (mountPoint == canonical || !IsPathUnder(mountPoint, canonical)) continue;
        walk.MountPoints.insert(canonical == "/" ? mountPoint : mountPoint.substr(canonical.size()));
    }
    walk.TopLength = WithoutTrailingSlashes(path).size();
    if (walk.TopLength == 1 && path.front() == '/') walk.TopLength = 0;
    if (!EnterFolder(fd, top, 0, ListFolder(fd), walk)) return;
    while (!walk.Stack.empty()) {
        TFrame& frame = walk.Stack.back();
        if (frame.Done()) {
            LeaveFolder(walk);
            continue;
        }
        // Stopping here leaves every folder still on the stack with the size it had.
        if (CheckPoint()) return;
        const char* name = frame.Names.data() + frame.Next;
        frame.Next += std::strlen(name) + 1;
        AddEntry(name, walk);
    }
}

bool TFSScanner::EnterFolder(int fd, PFileObject folder, std::size_t nameStart, TListing listing, TWalk& walk)
{
    if (m_worker.StopRequested()) {
        if (fd >= 0) close(fd);
        return false;
    }
    SetCurrentPath(walk.Path);
    if (OnProgress) OnProgress(walk.Path, Statistics);
    if (fd < 0) return false;
    TFrame& frame = walk.Stack.emplace_back();
    frame.Folder = folder;
    frame.Fd = fd;
    ++walk.OpenFrames;
    struct stat st {};
    if (fstat(fd, &st) == 0) {
        frame.Device = st.st_dev;
        frame.Inode = st.st_ino;
    }
    frame.NameStart = nameStart;
    frame.PathLength = walk.Path.size();
    frame.Names = std::move(listing.Names);
    if (Options.DescActive && Options.ReadMe) frame.Descriptions = LoadDescriptIonAt(fd, frame.Names);
    if (listing.Error != 0)
        NoteUnreadable(*folder, walk.Path, std::strerror(listing.Error), TReadProblem::FolderNotListed);
    return true;
}

void TFSScanner::LeaveFolder(TWalk& walk)
{
    TFrame& done = walk.Stack.back();
    if (done.Folder->Kind != okDisk && done.Folder->Kind != okArchive) done.Folder->Size = done.Sum;
    const std::int64_t sum = done.Sum;
    const int fd = done.Fd;
    walk.Stack.pop_back();
    if (fd >= 0) --walk.OpenFrames;
    if (walk.Stack.empty()) {
        if (fd >= 0) close(fd);
        return;
    }
    TFrame& parent = walk.Stack.back();
    walk.Path.resize(parent.PathLength);
    parent.Sum += sum;
    if (parent.Fd >= 0 || parent.Done()) {
        if (fd >= 0) close(fd);
        return;
    }
    // The parent was parked on the way down: its child knows the way back up.
    int up = fd >= 0 ? openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK) : -1;
    if (up >= 0 && !TWalk::IsFolderOf(up, parent)) {
        close(up);
        up = -1;
    }
    if (fd >= 0) close(fd);
    if (up < 0) up = walk.ReopenByPath(walk.Stack.size() - 1);
    if (up < 0) {
        // Moved or removed while it was walked: what was recorded stays, the rest is lost.
        NoteUnreadable(*parent.Folder, walk.Path, std::strerror(errno), TReadProblem::FolderNotListed);
        parent.Next = parent.Names.size();
        return;
    }
    parent.Fd = up;
    ++walk.OpenFrames;
    walk.ParkFrom = std::min(walk.ParkFrom, walk.Stack.size() - 1);
}

void TFSScanner::AddEntry(const char* name, TWalk& walk)
{
    TFrame& frame = walk.Stack.back();
    const int dirFd = frame.Fd;
    struct stat st {};
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) {
        if (errno != EACCES && errno != EPERM) return; // vanished
        // A folder that can be listed but not entered (read without search permission): none
        // of its entries can be examined, so none is recorded.
        NoteUnreadable(*frame.Folder, walk.Path, std::strerror(errno), TReadProblem::FolderNotOpened);
        frame.Next = frame.Names.size();
        return;
    }
    if (S_ISLNK(st.st_mode)) {
        // A link is a file of its own, with the attributes of a plain file.
        st.st_mode = S_IFREG | (st.st_mode & 07777);
        AddFile(name, st, DerivedAttributes(name, st), true, walk);
        return;
    }
    const std::uint16_t attributes = EntryAttributes(walk.Attributes, dirFd, name, st);
    if (S_ISDIR(st.st_mode))
        AddFolder(name, st, attributes, walk);
    else
        AddFile(name, st, attributes, false, walk);
}

void TFSScanner::AddFolder(const char* name, const struct stat& st, std::uint16_t attributes, TWalk& walk)
{
    if (!Options.Recurse || (Options.IgnoreHiddenFolders && (attributes & faHidden))) return;
    TFrame& parent = walk.Stack.back();
    const std::size_t parentLength = walk.Path.size();
    (void)PushName(walk.Path, name);
    const std::size_t nameStart = walk.Path.size() - std::strlen(name);
    bool mountPoint = walk.IsListedMountPoint(walk.Path);
    int fd = mountPoint ? -1 : walk.OpenChild(name);
    const int openError = fd < 0 ? errno : 0;
    if (!mountPoint && st.st_dev != walk.Device && !walk.IsNestedSubvolume(fd)) {
        mountPoint = true;
        if (fd >= 0) close(fd);
        fd = -1;
    }
    const bool unreadable = !mountPoint && fd < 0 && !IsVanished(openError);
    if (mountPoint)
        Log(TLogLevel::Info, logcat::Scan,
            "not entering '" + walk.Path + "': another volume is mounted there");
    // Read once: the emptiness test, the folder's own description and the walk inside share it.
    TListing listing = ListFolder(fd);
    // A folder that cannot be listed may well hold something: it is recorded, not skipped.
    if (Options.IgnoreEmptyFolders &&
        (mountPoint || (fd >= 0 && listing.Error == 0 && listing.Names.empty()))) {
        if (fd >= 0) close(fd);
        walk.Path.resize(parentLength);
        return;
    }
    ++Statistics.FolderCount;
    PFileObject object = NewObject(name, okFolder, true);
    object->Date = DateOf(st);
    object->Attributes = attributes;
    if (parent.Descriptions) object->SetComment(parent.Descriptions->Find(name));
    if (Options.DescActive && (Options.ReadMe || Options.IdDiz))
        object->SetComment(fd >= 0 ? FolderDescriptionAt(fd, listing.Names, Options.ReadMe, Options.IdDiz)
                                   : std::string());
    AppendChild(parent.Folder, object);
    if (unreadable)
        NoteUnreadable(*object, walk.Path, std::strerror(openError), TReadProblem::FolderNotOpened);
    Publish();
    if (CheckPoint()) {
        if (fd >= 0) close(fd);
    } else if (EnterFolder(fd, object, nameStart, std::move(listing), walk)) {
        return; // the walk goes on inside it; LeaveFolder restores the path
    }
    walk.Path.resize(parentLength);
}

void TFSScanner::AddFile(const char* name, const struct stat& st, std::uint16_t attributes, bool link,
                         TWalk& walk)
{
    const auto size = static_cast<std::int64_t>(st.st_size);
    if ((Options.IgnoreHiddenFiles && (attributes & faHidden)) || (Options.IgnoreZeroFiles && size == 0) ||
        Options.OnlyFolders || (!m_acceptAll && !MatchesAnyMask(name, Masks)))
        return;
    TFrame& frame = walk.Stack.back();
    ++Statistics.FileCount;
    Statistics.TotalSize += size;
    Publish();
    PFileObject object = NewObject(name, okFile, false);
    object->Size = size;
    object->Date = DateOf(st);
    object->Attributes = attributes;
    if (frame.Descriptions) object->SetComment(frame.Descriptions->Find(name));
    const std::string& dirPath = walk.Path;
    if (link) {
        // Recorded as what it is: nothing is read through it.
        RunSymlinkStep(Options, frame.Fd, name, *object, Statistics);
        if (OnFindFile) OnFindFile(dirPath, object);
    } else {
        const bool wantsContents =
            (Options.DescActive && (ExtractionHook || (Options.Links && IsInternetShortcut(name)))) ||
            (Options.BrowseInside && ArchiveHook);
        if (wantsContents) {
            std::string& fullPath = walk.FilePath;
            fullPath.assign(dirPath);
            (void)PushName(fullPath, name);
            if (S_ISREG(st.st_mode) && !walk.Reader.ModeAllowsReading(st) &&
                faccessat(frame.Fd, name, R_OK, AT_EACCESS) != 0 && !IsVanished(errno)) {
                NoteUnreadable(*object, fullPath, std::strerror(errno), TReadProblem::FileNotRead);
                if (OnFindFile) OnFindFile(dirPath, object);
            } else {
                if (Options.DescActive) RunExtraction(fullPath, frame.Fd, name, *object);
                if (OnFindFile) OnFindFile(dirPath, object);
                if (Options.BrowseInside)
                    AddArchiveCounters(RunArchiveStep(TFileAt(frame.Fd, name, fullPath), *object));
            }
        } else if (OnFindFile) {
            OnFindFile(dirPath, object);
        }
    }
    AppendChild(frame.Folder, object);
    frame.Sum += object->Size;
    Publish(); // the steps may have counted descriptions and archives
}

void TFSScanner::AddArchiveCounters(const TArchiveCounters& c)
{
    Statistics.ZipCount += c.Zip;
    Statistics.RarCount += c.Rar;
    Statistics.TarCount += c.Tar;
    Statistics.CabCount += c.Cab;
    Statistics.AceCount += c.Ace;
}

void TFSScanner::RunExtraction(const std::string& fullPath, int dirFd, const char* name, TFileObject& file)
{
    // The steps promise not to throw; one that does anyway could not read the file: the file
    // keeps what it has, is reported, and the walk goes on. Running out of memory ends the scan.
    try {
        RunLinkStepAt(Options, dirFd, name, file, Statistics);
        if (!ExtractionHook) return;
        WaitWhilePaused();
        ExtractionHook(TFileAt(dirFd, name, fullPath), file, Statistics);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        NoteUnreadable(file, fullPath, e.what(), TReadProblem::FileNotRead);
    } catch (...) {
        NoteUnreadable(file, fullPath, "unknown error", TReadProblem::FileNotRead);
    }
}

TArchiveCounters TFSScanner::RunArchiveStep(const TFileAt& at, TFileObject& file)
{
    if (!ArchiveHook) return {};
    const std::string& fullPath = at.Path();
    try {
        TArchiveCounters counters = ArchiveHook(at, file);
        if (counters.Dropped > 0)
            NoteUnreadable(
                file, fullPath,
                counters.Dropped == 1
                    ? std::string("1 entry lies past the limits of depth, path length or number of "
                                  "entries and is left out")
                    : std::to_string(counters.Dropped) +
                          " entries lie past the limits of depth, path length or number of entries "
                          "and are left out",
                TReadProblem::FileNotRead);
        return counters;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        NoteUnreadable(file, fullPath, e.what(), TReadProblem::FileNotRead);
    } catch (...) {
        NoteUnreadable(file, fullPath, "unknown error", TReadProblem::FileNotRead);
    }
    return {};
}

// --- the top-level object ---

PFileObject ObjectFromPath(IVolumeTable& volumes, const std::string& path)
{
    const std::string trimmed = WithoutTrailingSlashes(path);
    const std::string canonical = CanonicalPath(volumes, trimmed);
    const std::optional<TVolume> volume = volumes.VolumeOf(canonical);
    if (!volume)
        Log(TLogLevel::Info, logcat::Scan,
            "no volume holds '" + canonical + "': recorded without drive fields");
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

/*
 * Builds and removes throwaway folder trees for tests. The constructor makes a unique folder under
 * TMPDIR (or /tmp) and keeps its resolved path. Each builder method takes a path relative to that
 * folder, creates missing parent folders, reports failures with ADD_FAILURE instead of stopping
 * the test, and returns the tree so calls can be chained. The destructor removes the whole tree
 * through descriptor-relative calls, making folders accessible on the way. TMountGuard detaches a
 * mount when it is destroyed, and MakeStandard fills a tree with awkward kinds of entries.
 */
#include "tests/support/TempTree.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dexorin::test {

namespace {

void Check(bool ok, const char* what, const std::string& path)
{
    // errno is read here, so Check has to follow the failing call directly, before any other call
    // can change errno.
    if (!ok) ADD_FAILURE() << "TempTree: " << what << " " << path << ": " << std::strerror(errno);
}

// Removes every entry of the open folder dirFd that is not a folder and gives the name of one
// sub-folder it holds (made searchable on the way), or an empty name when none is left.
std::string ClearFilesAndFindFolder(int dirFd)
{
    // "." is opened again so that fdopendir owns its own descriptor; closedir then leaves dirFd
    // open for the caller.
    const int listFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0) close(listFd);
        return {};
    }
    std::string folder;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat st {};
        // Links are not followed, so a symlink to a folder is unlinked as a file and the loop
        // never leaves the tree.
        if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(st.st_mode)) {
            unlinkat(dirFd, name, 0);
        } else if (folder.empty()) {
            // The mode is set to 0700 so a locked folder can be opened and listed. Only the first
            // folder found is returned; the others come up on later calls.
            fchmodat(dirFd, name, 0700, 0);
            folder = name;
        }
    }
    closedir(dir);
    return folder;
}

// Removes everything below the open folder dirFd, then closes it. Goes down one folder at a time
// and back up through "..", holding one descriptor whatever the depth, and never needs a path,
// so trees deeper than PATH_MAX or than the descriptor limit go too.
void RemoveContents(int dirFd)
{
    // Names of the folders entered, deepest last, so each one can be removed by name from its
    // parent on the way back up.
    std::vector<std::string> descended;
    int fd = dirFd;
    while (fd >= 0) {
        const std::string folder = ClearFilesAndFindFolder(fd);
        if (!folder.empty()) {
            const int child = openat(fd, folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) {
                close(fd);
                fd = child;
                descended.push_back(folder);
                continue;
            }
            // A folder that cannot be entered cannot be emptied: give up on it.
            unlinkat(fd, folder.c_str(), AT_REMOVEDIR);
            // If the same folder still comes up first after the removal failed, the loop would
            // repeat forever, so removal stops here.
            if (ClearFilesAndFindFolder(fd) == folder) break;
            continue;
        }
        // With no folder left and nothing descended, the starting folder is empty and the loop
        // ends.
        if (descended.empty()) break;
        // The parent is opened through ".." before the child is closed; the child, now empty, is
        // then removed from the parent by name.
        const int parent = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = parent;
        if (fd >= 0) unlinkat(fd, descended.back().c_str(), AT_REMOVEDIR);
        descended.pop_back();
    }
    if (fd >= 0) close(fd);
}

} // namespace

TempTree::TempTree()
{
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR is treated as if it were not set.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/dexorin-tree-XXXXXX";
    // mkdtemp replaces the Xs inside pattern's own buffer, so pattern then names the folder it
    // created.
    Check(mkdtemp(pattern.data()) != nullptr, "mkdtemp", pattern);
    char resolved[PATH_MAX];
    // realpath resolves symlinks such as a linked /tmp, so Root matches paths the kernel reports,
    // such as mount points; if that fails, the unresolved name is kept.
    m_root = realpath(pattern.c_str(), resolved) ? resolved : pattern;
}

TempTree::~TempTree()
{
    // A test may have removed permissions from the root; without them it could not be opened or
    // emptied.
    chmod(m_root.c_str(), 0700);
    const int fd = open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // RemoveContents closes fd itself.
    if (fd >= 0) RemoveContents(fd);
    rmdir(m_root.c_str());
}

std::string TempTree::Path(std::string_view relative) const
{
    // An empty relative path gives the root itself, with no trailing slash.
    return relative.empty() ? m_root : m_root + "/" + std::string(relative);
}

void TempTree::MakeParents(std::string_view relative)
{
    std::size_t pos = 0;
    // Each '/' marks a parent: "a/b/c.txt" creates "a" and then "a/b". A folder that already
    // exists is accepted.
    while ((pos = relative.find('/', pos)) != std::string_view::npos) {
        const std::string parent = Path(relative.substr(0, pos));
        if (mkdir(parent.c_str(), 0755) != 0 && errno != EEXIST) Check(false, "mkdir", parent);
        ++pos;
    }
}

TempTree& TempTree::Dir(std::string_view relative)
{
    MakeParents(relative);
    const std::string path = Path(relative);
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) Check(false, "mkdir", path);
    return *this;
}

TempTree& TempTree::File(std::string_view relative, std::string_view contents)
{
    MakeParents(relative);
    const std::string path = Path(relative);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(fd >= 0, "create", path);
    if (fd < 0) return *this;
    // A short write counts as a failure.
    Check(write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size()), "write",
          path);
    close(fd);
    return *this;
}

TempTree& TempTree::SparseFile(std::string_view relative, std::int64_t size)
{
    File(relative);
    const std::string path = Path(relative);
    // Sets the length without writing any data, so the space beyond what was written stays
    // unwritten.
    Check(truncate(path.c_str(), size) == 0, "truncate", path);
    return *this;
}

TempTree& TempTree::Symlink(std::string_view relative, std::string_view target)
{
    MakeParents(relative);
    const std::string path = Path(relative);
    // The target is stored exactly as given and is not checked, so links to missing or relative
    // targets can be made.
    Check(symlink(std::string(target).c_str(), path.c_str()) == 0, "symlink", path);
    return *this;
}

TempTree& TempTree::HardLink(std::string_view relative, std::string_view existingRelative)
{
    MakeParents(relative);
    const std::string path = Path(relative);
    // Both paths are relative to the root; the new name shares the existing file's inode.
    Check(link(Path(existingRelative).c_str(), path.c_str()) == 0, "link", path);
    return *this;
}

TempTree& TempTree::Fifo(std::string_view relative)
{
    MakeParents(relative);
    const std::string path = Path(relative);
    Check(mkfifo(path.c_str(), 0644) == 0, "mkfifo", path);
    return *this;
}

TempTree& TempTree::Mode(std::string_view relative, mode_t mode)
{
    const std::string path = Path(relative);
    Check(chmod(path.c_str(), mode) == 0, "chmod", path);
    return *this;
}

TempTree& TempTree::Time(std::string_view relative, std::int64_t unixSeconds)
{
    const std::string path = Path(relative);
    // Access and modification times get the same value; AT_SYMLINK_NOFOLLOW sets the times on a
    // symlink itself, not on its target.
    const struct timespec times[2] = {{unixSeconds, 0}, {unixSeconds, 0}};
    Check(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0, "utimensat", path);
    return *this;
}

std::string TempTree::NestedDirs(std::string_view relative, int levels, std::string_view name)
{
    Dir(relative);
    // Each level is entered through the previous level's descriptor, so the tree can grow deeper
    // than PATH_MAX. The relative path that is returned may then be too long to open as a single
    // path.
    int fd = open(Path(relative).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Check(fd >= 0, "open", Path(relative));
    const std::string component(name);
    std::string rel(relative);
    for (int i = 0; i < levels && fd >= 0; ++i) {
        if (mkdirat(fd, component.c_str(), 0755) != 0) Check(false, "mkdir", rel);
        const int next = openat(fd, component.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = next;
        rel += "/" + component;
    }
    Check(fd >= 0, "open", rel);
    if (fd >= 0) close(fd);
    return rel;
}

bool TempTree::Remove(std::string_view relative)
{
    const std::string path = Path(relative);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return false;
    // rmdir works only on an empty folder; anything that is not a folder, symlinks included, is
    // unlinked.
    return (S_ISDIR(st.st_mode) ? rmdir(path.c_str()) : unlink(path.c_str())) == 0;
}

TMountGuard::~TMountGuard()
{
    // MNT_DETACH detaches the mount even while it is busy. An empty path means nothing was
    // mounted, which is how a test marks a mount that failed.
    if (!m_path.empty()) umount2(m_path.c_str(), MNT_DETACH);
}

bool TempTree::RunningAsRoot()
{
    // Uses the effective user id, which is the one the kernel checks for mount and permission
    // calls.
    return geteuid() == 0;
}

std::unique_ptr<TempTree> TempTree::MakeStandard()
{
    auto tree = std::make_unique<TempTree>();
    // Entries are created in order, because each link needs what it names to be handled in
    // sequence: hard.txt needs a.txt to exist, and "sub/loop" points back up to the root. The tree
    // also holds a broken symlink, a fifo, names with non-ASCII bytes and with a newline, a hidden
    // folder and an empty nested folder.
    tree->File("a.txt", "alpha")
        .Time("a.txt", kATxtDate)
        .File("empty.dat")
        .File(".hidden.txt", "h")
        .File("\xC3\x9Cn\xC3\xAF"
              "c\xC3\xB6"
              "d\xC3\xA9 \xC3\xB1"
              "ame.txt",
              "u8")
        .File("bad\xFF\xFEname", "x")
        .File("new\nline", "nl")
        .SparseFile("sparse.bin", kSparseSize)
        .HardLink("hard.txt", "a.txt")
        .Symlink("link-to-a", "a.txt")
        .Symlink("link-to-sub", "sub")
        .Symlink("broken", "missing")
        .Fifo("fifo")
        .File(".hiddendir/h.txt", "hh")
        .File("sub/b.txt", "bravo!")
        .Symlink("sub/loop", "..")
        .File("sub/deeper/c.txt", "c")
        .Dir("onlyempty/empty")
        .File("locked/secret.txt", "sec");
    return tree;
}

} // namespace dexorin::test

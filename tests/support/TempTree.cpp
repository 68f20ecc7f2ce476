#include "TempTree.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dexorin::test {

namespace {

void Check(bool ok, const char* what, const std::string& path)
{
    if (!ok) ADD_FAILURE() << "TempTree: " << what << " " << path << ": " << std::strerror(errno);
}

// Removes everything below the open folder dirFd, then closes it. Works through descriptors, so
// depth is limited only by the descriptor budget, not by PATH_MAX.
void RemoveContents(int dirFd)
{
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat st {};
        if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            fchmodat(dirfd(dir), name, 0700, 0);
            const int child = openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) RemoveContents(child);
            unlinkat(dirfd(dir), name, AT_REMOVEDIR);
        } else {
            unlinkat(dirfd(dir), name, 0);
        }
    }
    closedir(dir);
}

} // namespace

TempTree::TempTree()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/dexorin-tree-XXXXXX";
    Check(mkdtemp(pattern.data()) != nullptr, "mkdtemp", pattern);
    char resolved[PATH_MAX];
    m_root = realpath(pattern.c_str(), resolved) ? resolved : pattern;
}

TempTree::~TempTree()
{
    chmod(m_root.c_str(), 0700);
    const int fd = open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) RemoveContents(fd);
    rmdir(m_root.c_str());
}

std::string TempTree::Path(std::string_view relative) const
{
    return relative.empty() ? m_root : m_root + "/" + std::string(relative);
}

void TempTree::MakeParents(std::string_view relative)
{
    std::size_t pos = 0;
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
    Check(write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size()), "write",
          path);
    close(fd);
    return *this;
}

TempTree& TempTree::SparseFile(std::string_view relative, std::int64_t size)
{
    File(relative);
    const std::string path = Path(relative);
    Check(truncate(path.c_str(), size) == 0, "truncate", path);
    return *this;
}

TempTree& TempTree::Symlink(std::string_view relative, std::string_view target)
{
    MakeParents(relative);
    const std::string path = Path(relative);
    Check(symlink(std::string(target).c_str(), path.c_str()) == 0, "symlink", path);
    return *this;
}

TempTree& TempTree::HardLink(std::string_view relative, std::string_view existingRelative)
{
    MakeParents(relative);
    const std::string path = Path(relative);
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
    const struct timespec times[2] = {{unixSeconds, 0}, {unixSeconds, 0}};
    Check(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0, "utimensat", path);
    return *this;
}

bool TempTree::Remove(std::string_view relative)
{
    const std::string path = Path(relative);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return false;
    return (S_ISDIR(st.st_mode) ? rmdir(path.c_str()) : unlink(path.c_str())) == 0;
}

bool TempTree::RunningAsRoot()
{
    return geteuid() == 0;
}

std::unique_ptr<TempTree> TempTree::MakeStandard()
{
    auto tree = std::make_unique<TempTree>();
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

#pragma once
// TempTree: a temporary folder tree for tests that touch the file system.
//
// The tree lives in a fresh folder under $TMPDIR (default /tmp) and is removed with everything in
// it when the TempTree is destroyed: read and search permissions are restored on the way down,
// and removal works relative to folder descriptors, so trees deeper than PATH_MAX go too.
// Builders take paths relative to Root(), create missing parent folders and return *this, so a
// tree reads as one chain of calls. A builder that fails stops the test (ADD_FAILURE with errno),
// except where it says otherwise.
//
// MakeStandard() builds the tree below, which holds the cases a walk finds hard. Sizes in
// brackets; "->" is a symbolic link.
//
//   <root>/
//   ├── a.txt                [5]  "alpha", modified 2020-01-02 03:04:05 UTC
//   ├── empty.dat            [0]
//   ├── .hidden.txt          [1]  dot file: hidden on native file systems
//   ├── Ünïcödé ñame.txt     [2]  UTF-8 name
//   ├── bad\xFF\xFEname      [1]  name that is not UTF-8
//   ├── new\nline            [2]  name with a line feed
//   ├── sparse.bin           [64 MiB] sparse: no data blocks
//   ├── hard.txt             [5]  hard link to a.txt
//   ├── link-to-a  -> a.txt       link to a file
//   ├── link-to-sub -> sub        link to a folder
//   ├── broken -> missing         link to nothing
//   ├── fifo                      named pipe
//   ├── .hiddendir/
//   │   └── h.txt            [2]
//   ├── sub/
//   │   ├── b.txt            [6]
//   │   ├── loop -> ..            link back up: a walk that follows links never ends
//   │   └── deeper/
//   │       └── c.txt        [1]
//   ├── onlyempty/
//   │   └── empty/                empty folder inside a folder that is not empty
//   └── locked/                   mode 000 after Lock("locked") (root still reads it)
//       └── secret.txt       [3]

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace dexorin::test {

class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The tree's folder, absolute, without a trailing '/'.
    [[nodiscard]] const std::string& Root() const { return m_root; }
    // Root() + "/" + relative ("" gives Root()).
    [[nodiscard]] std::string Path(std::string_view relative) const;

    TempTree& Dir(std::string_view relative);
    TempTree& File(std::string_view relative, std::string_view contents = {});
    // A file of the given apparent size without data blocks.
    TempTree& SparseFile(std::string_view relative, std::int64_t size);
    TempTree& Symlink(std::string_view relative, std::string_view target);
    TempTree& HardLink(std::string_view relative, std::string_view existingRelative);
    TempTree& Fifo(std::string_view relative);
    TempTree& Mode(std::string_view relative, mode_t mode);
    // Sets the modification time (seconds since 1970, UTC) without following a link.
    TempTree& Time(std::string_view relative, std::int64_t unixSeconds);
    // Removes the folder's permissions (mode 000); undone on destruction.
    TempTree& Lock(std::string_view relative) { return Mode(relative, 0); }
    // levels folders called name nested below relative (made when missing), built through
    // descriptors so the chain may be longer than PATH_MAX. Gives the deepest folder's relative
    // path, which only descriptor-relative calls can use once it passes PATH_MAX.
    std::string NestedDirs(std::string_view relative, int levels, std::string_view name);
    // Removes a file, link or empty folder; false when it was not there.
    bool Remove(std::string_view relative);

    // The tree drawn above, in a new TempTree.
    [[nodiscard]] static std::unique_ptr<TempTree> MakeStandard();
    // True when permission tests cannot work (root reads everything).
    [[nodiscard]] static bool RunningAsRoot();

    // Sizes of the standard tree, for tests that add them up.
    static constexpr std::int64_t kSparseSize = std::int64_t{64} << 20;
    static constexpr std::int64_t kATxtDate = 1577934245; // 2020-01-02 03:04:05 UTC

private:
    void MakeParents(std::string_view relative);
    std::string m_root;
};

// Unmounts (lazily) what the test mounted at path, on leaving the scope; an empty path does
// nothing.
class TMountGuard {
public:
    explicit TMountGuard(std::string path) : m_path(std::move(path)) {}
    ~TMountGuard();
    TMountGuard(const TMountGuard&) = delete;
    TMountGuard& operator=(const TMountGuard&) = delete;

private:
    std::string m_path;
};

} // namespace dexorin::test

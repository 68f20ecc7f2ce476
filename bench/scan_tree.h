#pragma once
// The synthetic tree the scan benchmarks walk: deterministic (a fixed seed gives the same tree on
// every machine), folders 3 to 8 levels deep holding 5 to 50 files each, every file sparse with a
// size spread over six orders of magnitude, so the tree costs inodes but no data blocks.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dexorin::bench {

struct TTreeShape {
    std::int64_t Files = 1000000;
    int MinDepth = 3;
    int MaxDepth = 8;
    int MinFiles = 5;
    int MaxFiles = 50;
    std::uint64_t Seed = 0x5EED2026;
    // The extensions files get, chosen at random; empty: ".txt .jpg .mp3 .dat .doc .bin".
    std::vector<std::string> Extensions;
};

// ".c,.o,.h" as {".c", ".o", ".h"}; empty text gives an empty list.
inline std::vector<std::string> SplitExtensions(const std::string& text)
{
    std::vector<std::string> out;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start) out.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

struct TTreeCounts {
    std::int64_t Files = 0;
    std::int64_t Folders = 0;
    std::int64_t Bytes = 0; // apparent size
};

class TTreeMaker {
public:
    explicit TTreeMaker(const TTreeShape& shape) : m_shape(shape), m_state(shape.Seed) {}

    // Fills the existing, empty folder root. False (with errno set) when the file system refused.
    bool Make(const std::string& root)
    {
        const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        bool ok = true;
        for (int top = 0; ok && m_counts.Files < m_shape.Files; ++top)
            ok = MakeFolder(fd, Name("top", top), 1);
        close(fd);
        return ok;
    }
    [[nodiscard]] const TTreeCounts& Counts() const { return m_counts; }

private:
    std::uint64_t Next() // splitmix64
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Between(int low, int high)
    {
        return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
    }
    static std::string Name(const char* stem, int i) { return std::string(stem) + std::to_string(i); }

    bool MakeFolder(int parentFd, const std::string& name, int depth)
    {
        if (mkdirat(parentFd, name.c_str(), 0755) != 0) return false;
        const int fd = openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        ++m_counts.Folders;
        bool ok = true;
        const int files = Between(m_shape.MinFiles, m_shape.MaxFiles);
        for (int i = 0; ok && i < files && m_counts.Files < m_shape.Files; ++i)
            ok = MakeFile(fd, i);
        // Above the minimum depth every folder leads further down; at the maximum none does.
        const int subfolders = depth >= m_shape.MaxDepth  ? 0
                               : depth < m_shape.MinDepth ? Between(1, 3)
                                                          : Between(0, 3);
        for (int i = 0; ok && i < subfolders && m_counts.Files < m_shape.Files; ++i)
            ok = MakeFolder(fd, Name("dir", i), depth + 1);
        close(fd);
        return ok;
    }

    bool MakeFile(int dirFd, int i)
    {
        static const char* const kExtensions[] = {".txt", ".jpg", ".mp3", ".dat", ".doc", ".bin"};
        const std::vector<std::string>& chosen = m_shape.Extensions;
        const std::string name = Name("file", i) + (chosen.empty() ? std::string(kExtensions[Next() % 6])
                                                                   : chosen[Next() % chosen.size()]);
        const int fd = openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return false;
        // Sizes from 1 byte to about 16 MiB, evenly spread on a log scale.
        const auto size = static_cast<off_t>(1) << Between(0, 24);
        const bool ok = ftruncate(fd, size) == 0;
        close(fd);
        ++m_counts.Files;
        m_counts.Bytes += size;
        return ok;
    }

    TTreeShape m_shape;
    std::uint64_t m_state;
    TTreeCounts m_counts;
};

// Removes everything below the folder (through descriptors) and the folder itself.
inline void RemoveTree(const std::string& root)
{
    struct Remover {
        static void Contents(int fd)
        {
            DIR* dir = fdopendir(fd);
            if (!dir) {
                close(fd);
                return;
            }
            while (const dirent* e = readdir(dir)) {
                if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
                if (e->d_type == DT_DIR) {
                    const int child = openat(dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
                    if (child >= 0) Contents(child);
                    unlinkat(dirfd(dir), e->d_name, AT_REMOVEDIR);
                } else {
                    unlinkat(dirfd(dir), e->d_name, 0);
                }
            }
            closedir(dir);
        }
    };
    const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd >= 0) Remover::Contents(fd);
    rmdir(root.c_str());
}

// The tree a scan benchmark walks: the folder DEXORIN_BENCH_TREE names, or else a tree of
// DEXORIN_BENCH_FILES files (default files) built in a temporary folder, which the destructor
// removes again; DEXORIN_BENCH_EXTENSIONS (".c,.o,.h") replaces the files' extensions. Root() is
// empty when the tree could not be built.
class TBenchTree {
public:
    explicit TBenchTree(std::int64_t files)
    {
        const char* given = std::getenv("DEXORIN_BENCH_TREE");
        if (given && *given) {
            m_root = given;
            return;
        }
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/dexorin-bench-XXXXXX";
        if (!mkdtemp(pattern.data())) return;
        m_own = true;
        m_root = pattern;
        TTreeShape shape;
        shape.Files = files;
        if (const char* count = std::getenv("DEXORIN_BENCH_FILES")) shape.Files = std::atoll(count);
        if (const char* extensions = std::getenv("DEXORIN_BENCH_EXTENSIONS"))
            shape.Extensions = SplitExtensions(extensions);
        TTreeMaker maker(shape);
        std::printf("building %lld files in %s ...\n", static_cast<long long>(shape.Files), m_root.c_str());
        std::fflush(stdout);
        if (!maker.Make(m_root)) {
            std::perror("building the tree");
            RemoveTree(m_root);
            m_root.clear();
            m_own = false;
        }
    }
    ~TBenchTree()
    {
        if (m_own) RemoveTree(m_root);
    }
    TBenchTree(const TBenchTree&) = delete;
    TBenchTree& operator=(const TBenchTree&) = delete;

    [[nodiscard]] const std::string& Root() const { return m_root; }

private:
    std::string m_root;
    bool m_own = false;
};

} // namespace dexorin::bench

/*
 * Tests atomic file replacement, the replace precheck and advisory file locks on real files in a
 * fresh temporary folder. TempDir owns that folder and Names lists what it holds, so tests can
 * check that no temporary file is left behind; Slurp and Spit read and write whole files. The
 * cases cover symlinks and link loops, FIFOs and device nodes, kept mode and owner, writes
 * abandoned without Commit, and locks that stop guarding a path once a save has put a new file
 * there.
 */
#include "core/util/AtomicFile.h"

#include "core/util/FileIo.h"
#include "core/util/FileLock.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dexorin;
namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "dexorin-atomic-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, which is why the pattern is a local, writable
        // string.
        m_path = mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        // Gives the owner full access to the top folder before removing it, so a folder whose
        // permissions were changed can still be deleted.
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_path);
    }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }
    const fs::path& path() const { return m_path; }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        // Names are sorted so comparisons do not depend on the order the directory returns them
        // in.
        for (const auto& e : fs::directory_iterator(m_path))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path m_path;
};

std::string Slurp(const std::string& path)
{
    std::string s;
    // A failed read is reported as a test failure that names the path.
    EXPECT_TRUE(ReadWholeFile(path, s).ok()) << path;
    return s;
}

void Spit(const std::string& path, std::string_view bytes)
{
    // Writes the bytes in binary mode, creating or truncating the file; write errors are not
    // checked here.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST(AtomicFile, WritingThroughALinkReplacesWhatItPointsTo)
{
    // Each case makes symlinks, writes through one name and names the real file expected to get
    // the bytes; afterwards every link must still be a link.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // name -> link text
        std::string written;                                    // the name written to
        std::string real;                                       // the file that gets the bytes
    } cases[] = {
        {"relative", {{"link.zkc", "real.zkc"}}, "link.zkc", "real.zkc"},
        {"chain of two", {{"a.zkc", "b.zkc"}, {"b.zkc", "sub/real.zkc"}}, "a.zkc", "sub/real.zkc"},
        {"into a folder", {{"sub/link.zkc", "../real.zkc"}}, "sub/link.zkc", "real.zkc"},
        {"dangling", {{"link.zkc", "new.zkc"}}, "link.zkc", "new.zkc"},
    };
    // Each case gets its own TempDir, with real.zkc and sub/real.zkc already holding "old".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::create_directory(dir.path() / "sub");
        Spit(dir / "real.zkc", "old");
        Spit(dir / "sub/real.zkc", "old");
        for (const auto& [name, target] : c.links)
            fs::create_symlink(target, dir.path() / name);
        ASSERT_TRUE(WriteFileAtomically(dir / c.written, "new").ok());
        EXPECT_EQ(Slurp(dir / c.real), "new");
        for (const auto& [name, target] : c.links)
            EXPECT_TRUE(fs::is_symlink(dir.path() / name)) << name;
        EXPECT_EQ(Slurp(dir / c.written), "new");
    }
    TempDir dir;
    // Two links pointing at each other form a loop, and the write must fail.
    fs::create_symlink("b", dir.path() / "a");
    fs::create_symlink("a", dir.path() / "b");
    EXPECT_FALSE(WriteFileAtomically(dir / "a", "x").ok());
}

TEST(AtomicFile, FifosAndDevicesAreWrittenNotReplaced)
{
    TempDir dir;
    const std::string fifo = dir / "out.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading blocks until a writer opens it, so the reader runs on its own
    // thread and collects everything until the writer closes.
    auto reader = std::async(std::launch::async, [&] {
        std::ifstream in(fifo, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    });
    ASSERT_TRUE(WriteFileAtomically(fifo, "through the pipe").ok());
    // The reader must have finished within ten seconds of the write returning.
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(reader.get(), "through the pipe");
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // The FIFO is still a FIFO and nothing else has appeared beside it.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.fifo"});

    // As root the old writer renamed its temporary file over the device node.
    EXPECT_TRUE(WriteFileAtomically("/dev/null", "gone").ok());
    // /dev/null must still be a character device after the write.
    ASSERT_EQ(::lstat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // /dev/full is tried only when writable; its writes fail with ENOSPC, and the text for that
    // error must appear in the returned message.
    if (::access("/dev/full", W_OK) == 0) {
        const Status full = WriteFileAtomically("/dev/full", "no room");
        EXPECT_FALSE(full.ok());
        EXPECT_NE(full.message().find(std::strerror(ENOSPC)), std::string::npos) << full.message();
        ASSERT_EQ(::lstat("/dev/full", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    // A folder as the target must fail.
    EXPECT_FALSE(WriteFileAtomically(dir.path().string(), "x").ok());
}

TEST(AtomicFile, ReplacedFileKeepsModeAndOwner)
{
    TempDir dir;
    const std::string path = dir / "c.zkc";
    Spit(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // Changing the owner needs root, so the owner checks run only under effective uid 0.
    const bool root = ::geteuid() == 0;
    // Root saving a file of someone else's: the file stays theirs.
    if (root) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    ASSERT_TRUE(WriteFileAtomically(path, "new").ok());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Only permission bits are compared; the replaced file keeps 0640 instead of taking the mode
    // of a newly created file.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
    // A new file gets what the umask leaves of 0666.
    const mode_t old = ::umask(027);
    ASSERT_TRUE(WriteFileAtomically(dir / "new.zkc", "x").ok());
    ::umask(old);
    ASSERT_EQ(::stat((dir / "new.zkc").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(AtomicFile, NothingIsLeftBesideTheTarget)
{
    TempDir dir;
    Spit(dir / "c.zkc", "old");
    {
        TAtomicFile file;
        ASSERT_TRUE(file.Open(dir / "c.zkc").ok());
        file.Write("half");
        // The write may or may not go through a temporary file beside the target, so one or two
        // names are allowed depending on whether TemporaryPath is empty.
        EXPECT_EQ(dir.Names().size(), file.TemporaryPath().empty() ? 1u : 2u);
    } // destroyed without Commit
    // Destroying the object without Commit must remove any temporary file and leave the old
    // content in place.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"c.zkc"});
    EXPECT_EQ(Slurp(dir / "c.zkc"), "old");
    ASSERT_TRUE(WriteFileAtomically(dir / "c.zkc", "new").ok());
    ASSERT_TRUE(WriteFileAtomically(dir / "d.zkc", "new").ok());
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"c.zkc", "d.zkc"}));
}

TEST(AtomicFile, CheckCanReplaceTellsBeforeAnyWork)
{
    TempDir dir;
    // A new name in a writable folder passes, a missing folder or a folder as target fails, and
    // none of the checks creates anything.
    EXPECT_TRUE(CheckCanReplace(dir / "new.zkc").ok());
    EXPECT_FALSE(CheckCanReplace(dir / "missing/new.zkc").ok());
    EXPECT_FALSE(CheckCanReplace(dir.path().string()).ok());
    EXPECT_EQ(dir.Names(), std::vector<std::string>{});
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder; the read-only folder case needs a user";
    fs::create_directory(dir.path() / "ro");
    // Read and search without write; owner_all is restored afterwards so the folder can be
    // removed.
    fs::permissions(dir.path() / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(CheckCanReplace(dir / "ro/new.zkc").ok());
    fs::permissions(dir.path() / "ro", fs::perms::owner_all);
}

TEST(FileLock, ExclusiveLocksExcludeEachOtherAndFollowReplacedFiles)
{
    TempDir dir;
    const std::string path = dir / "c.zkc";
    Spit(path, "one");
    TFileLock first;
    // While this exclusive lock is held, a second lock of either kind must fail with a message
    // containing "in use".
    ASSERT_TRUE(first.Lock(path, TFileLock::Exclusive).ok());
    struct Case {
        TFileLock::TKind kind;
        const char* what;
    } cases[] = {{TFileLock::Exclusive, "exclusive"}, {TFileLock::Shared, "shared"}};
    for (const Case& c : cases) {
        TFileLock second;
        const Status s = second.Lock(path, c.kind);
        EXPECT_FALSE(s.ok()) << c.what;
        EXPECT_NE(s.message().find("in use"), std::string::npos) << s.message();
    }
    first.Release();
    TFileLock reader1, reader2;
    // Shared locks do not exclude each other.
    EXPECT_TRUE(reader1.Lock(path, TFileLock::Shared).ok());
    EXPECT_TRUE(reader2.Lock(path, TFileLock::Shared).ok());
    reader1.Release();
    reader2.Release();

    // A save replaces the file: the lock on the old one no longer guards the path.
    ASSERT_TRUE(first.Lock(path, TFileLock::Exclusive).ok());
    const TFileStamp before = TFileStamp::Of(path);
    ASSERT_TRUE(WriteFileAtomically(path, "two").ok());
    EXPECT_NE(TFileStamp::Of(path), before);
    TFileLock next;
    EXPECT_TRUE(next.Lock(path, TFileLock::Exclusive).ok());
    // The stamp of a missing path reports Exists as false.
    EXPECT_FALSE(TFileStamp::Of(dir / "missing").Exists);

    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Locking a FIFO is refused.
    EXPECT_FALSE(next.Lock(fifo, TFileLock::Exclusive).ok());
}

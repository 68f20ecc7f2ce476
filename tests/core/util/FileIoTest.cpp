/*
 * Tests the low-level file helpers: whole-file reads with a size limit, full reads and writes that
 * carry on through signals and short transfers, and positioned reads. For each test the fixture
 * makes a folder in the temp folder named after the process id and removes it afterwards; Write
 * puts the given bytes in a file there and returns its path.
 */
#include "core/util/FileIo.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace dexorin;
namespace fs = std::filesystem;

namespace {

class FileIoTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("dexorin-fileio-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (m_dir / name).string();
        // The bytes are streamed in binary mode, so they reach the file unchanged.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path m_dir;
};

TEST_F(FileIoTest, WholeFileReadsToTheEndOrFailsWithNothing)
{
    // out starts non-empty so each check shows that a read replaces it rather than appending to
    // it.
    std::string out = "stale";
    const std::string big(200000, 'x'); // beyond one read of the loop that follows the size
    ASSERT_TRUE(ReadWholeFile(Write("big", big), out));
    EXPECT_EQ(out, big);
    ASSERT_TRUE(ReadWholeFile(Write("empty", ""), out));
    EXPECT_EQ(out, "");

    // /proc files report no size; their text is read all the same.
    ASSERT_TRUE(ReadWholeFile("/proc/self/status", out));
    EXPECT_NE(out.find("Pid:"), std::string::npos);

    // Each failure gives a path, a size limit and a word the status message must contain; on every
    // failure out must be left empty.
    const struct {
        std::string Path;
        std::size_t MaxSize;
        const char* Reason;
    } failures[] = {
        {(m_dir / "missing").string(), SIZE_MAX, "cannot open"},
        {m_dir.string(), SIZE_MAX, "is a folder"},
        {Write("four", "1234"), 3, "too large"},
        {"/proc/self/status", 10, "too large"}, // caught while reading, not by the size
    };
    // The FIFO is made before the loop but checked after it, on its own.
    ASSERT_EQ(::mkfifo((m_dir / "fifo").c_str(), 0600), 0);
    for (const auto& f : failures) {
        out = "stale";
        const Status s = ReadWholeFile(f.Path, out, f.MaxSize);
        EXPECT_FALSE(s) << f.Path;
        EXPECT_NE(s.message().find(f.Reason), std::string::npos) << s.message();
        EXPECT_EQ(out, "") << f.Path;
    }
    // A FIFO is refused at once, never waited on.
    const Status fifo = ReadWholeFile((m_dir / "fifo").string(), out);
    EXPECT_NE(fifo.message().find("not a regular file"), std::string::npos) << fifo.message();
}

TEST_F(FileIoTest, TransfersGoOnAfterASignalAndAfterShortReads)
{
    // A handler without SA_RESTART makes a blocked read fail with EINTR.
    struct sigaction quiet {
    }, old{};
    // The empty handler lets the signal interrupt the read without ending the process; the old
    // action is saved so it can be restored.
    quiet.sa_handler = [](int) {};
    ::sigaction(SIGUSR1, &quiet, &old);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The signal is sent to this thread, the one about to block in ReadFull.
    const pthread_t reader = ::pthread_self();
    // The writer signals while the reader waits on an empty pipe, then writes two bytes twice with
    // a pause between, so the reader gets a short read before the rest; closing the write end
    // gives end of file.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::pthread_kill(reader, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(WriteFull(fds[1], "ab", 2).Error, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(WriteFull(fds[1], "cd", 2).Error, 0);
        ::close(fds[1]);
    });
    char buffer[8] = {};
    // ReadFull asks for eight bytes and stops at end of file with four and no error.
    const TTransfer read = ReadFull(fds[0], buffer, sizeof buffer);
    writer.join();
    ::close(fds[0]);
    ::sigaction(SIGUSR1, &old, nullptr);
    EXPECT_EQ(read.Error, 0);
    EXPECT_EQ(std::string(buffer, read.Bytes), "abcd"); // up to the end of the pipe

    // An invalid descriptor comes back as EBADF in Error instead of a crash or a count.
    EXPECT_EQ(ReadFull(-1, buffer, 1).Error, EBADF);
    EXPECT_EQ(WriteFull(-1, "x", 1).Error, EBADF);
}

TEST_F(FileIoTest, ReadAtLeavesThePositionAlone)
{
    const std::string path = Write("data", "0123456789");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    char buffer[16] = {};
    // Reads four bytes at offset 6 without moving the file position.
    TTransfer t = ReadFullAt(fd, buffer, 4, 6);
    EXPECT_EQ(std::string(buffer, t.Bytes), "6789");
    // Asking for 8 bytes at offset 7 of a ten-byte file returns only the 3 that exist.
    t = ReadFullAt(fd, buffer, 8, 7); // past the end: what there is
    EXPECT_EQ(std::string(buffer, t.Bytes), "789");
    // The position is still 0, so a plain read starts at the first byte.
    t = ReadFull(fd, buffer, 3);
    EXPECT_EQ(std::string(buffer, t.Bytes), "012");
    ::close(fd);
}

} // namespace

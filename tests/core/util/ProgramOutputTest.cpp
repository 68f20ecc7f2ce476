// Moving the program's own output off descriptor 1, where plug-ins print.

#include "core/util/ProgramOutput.h"

#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace dexorin {
namespace {

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

TEST(PluginOutput, OnlyTheProgramsOwnWritesReachItsStandardOutput)
{
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's standard output is the pipe; what a plug-in would print goes to descriptor 1
        // and through stdio, before and after the move.
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::printf("own, before\n");
        const int own = SeparateStandardOutput();
        const bool same = SeparateStandardOutput() == own && ProgramOutputDescriptor() == own;
        std::printf("plug-in, buffered\n");
        (void)!::write(STDOUT_FILENO, "plug-in, raw\n", 13);
        {
            TDescriptorStreamBuf buffer(own);
            std::ostream out(&buffer);
            out << "own, after" << (same ? "" : " (descriptor changed)") << '\n';
        }
        std::fflush(stdout);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    const std::string got = ReadAll(pipeFds[0]);
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(got, "own, before\nown, after\n");
}

TEST(PluginOutput, FailedWritesShowInTheStreamsState)
{
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) GTEST_SKIP() << "this machine has no /dev/full";
    {
        TDescriptorStreamBuf buffer(full);
        std::ostream out(&buffer);
        out << "a line\n";
        out.flush();
        EXPECT_TRUE(out.bad());
        // Text larger than the buffer goes straight to the descriptor and fails the same way.
        std::ostream big(&buffer);
        big << std::string(20000, 'x');
        EXPECT_TRUE(big.bad());
    }
    ::close(full);
}

} // namespace
} // namespace dexorin

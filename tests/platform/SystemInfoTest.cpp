/*
 * Tests the os-release and cpuinfo text parsers on fixed strings, then checks that the running
 * machine reports a non-empty OS description and a non-zero amount of memory.
 */
#include "platform/SystemInfo.h"

#include "platform/linux/SystemInfo.h"

#include <gtest/gtest.h>

using namespace dexorin;

TEST(SystemInfo, PrettyNameOfOsRelease)
{
    EXPECT_EQ(
        OsReleasePrettyName("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
        "Debian GNU/Linux 12 (bookworm)");
    // Single quotes are removed and the backslash escapes inside them are undone.
    EXPECT_EQ(OsReleasePrettyName("PRETTY_NAME='Quoted \\\"x\\\"'"), "Quoted \"x\"");
    EXPECT_EQ(OsReleasePrettyName("PRETTY_NAME=Plain"), "Plain");
    EXPECT_EQ(OsReleasePrettyName("NAME=Only"), std::nullopt);
}

TEST(SystemInfo, ProcessorFromCpuinfo)
{
    // Only the first processor's model name is used, trimmed, and "2600.123" MHz is cut to 2600.
    EXPECT_EQ(CpuDescription("processor\t: 0\nmodel name\t:    Intel(R) Xeon(R) CPU\ncpu MHz\t\t: 2600.123\n"
                             "processor\t: 1\nmodel name\t: other\n"),
              "Intel(R) Xeon(R) CPU (2600 MHz)");
    EXPECT_EQ(CpuDescription("model name : ARM Cortex\n"), "ARM Cortex");
    // Without a "model name" line there is no description.
    EXPECT_EQ(CpuDescription("Hardware : BCM2835\n"), std::nullopt);
}

TEST(SystemInfo, TheMachineAnswers)
{
    EXPECT_FALSE(OSDescription().empty());
    EXPECT_GT(TotalMemoryBytes(), 0u);
}

// End-to-end: --verbose says on standard error what was skipped, and standard output stays the
// command's own.
#include "tests/cli/CliRunner.h"
#include "tests/support/TempTree.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace dexorin::test;

TEST(CliVerbose, SkippedPluginsAreNamedOnStandardErrorOnly)
{
    // Not libraries at all: neither loads.
    TempTree data;
    data.File("dexorin/Plugins/WDX/broken.wdx", "not a library");
    data.File("dexorin/Plugins/WCX/broken.wcx", "not a library");
    TempTree media;
    media.File("song.txt", "la la");
    const TCliInput env = WithEnv("XDG_DATA_HOME=" + data.Root());

    TempTree out;
    const TCliRun quiet = RunCli({"scan", out.Path("quiet.zkc"), media.Root()}, env);
    ASSERT_EQ(quiet.ExitCode, 0) << quiet.Err;
    EXPECT_EQ(quiet.Err, "");
    // A global option, before or after the command.
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "--verbose first" : "--verbose last");
        const std::string catalog = out.Path(first ? "first.zkc" : "last.zkc");
        const TCliRun run = first ? RunCli({"--verbose", "scan", catalog, media.Root()}, env)
                                  : RunCli({"scan", catalog, media.Root(), "--verbose"}, env);
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(run.Out, quiet.Out);
        EXPECT_NE(run.Err.find("dexorin-cli: plugins warning: cannot load plug-in '" +
                               data.Path("dexorin/Plugins/WDX/broken.wdx") + "'"),
                  std::string::npos)
            << run.Err;
    }
}

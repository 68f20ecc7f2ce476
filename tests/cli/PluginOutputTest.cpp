// End-to-end: a content plug-in that prints to standard output (when loaded, in every call and
// when the process ends) never reaches the tool's own output.
#include "tests/cli/CliRunner.h"
#include "tests/support/TempTree.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace dexorin::test;
using nlohmann::json;

#ifdef DEXORIN_PRINTING_PLUGIN
TEST(CliPluginOutput, PrintingPluginLeavesJsonAndTextOutputIntact)
{
    TempTree data;
    std::filesystem::create_directories(data.Path("dexorin/Plugins/WDX"));
    std::filesystem::copy_file(DEXORIN_PRINTING_PLUGIN, data.Path("dexorin/Plugins/WDX/printing.wdx"));
    TempTree media;
    media.File("song.txt", "la la");
    TempTree out;
    const std::string catalog = out.Path("c.zkc");
    const TCliInput env = WithEnv("XDG_DATA_HOME=" + data.Root());

    const TCliRun scan = RunCli({"scan", catalog, media.Root()}, env);
    ASSERT_EQ(scan.ExitCode, 0) << scan.Err;
    EXPECT_EQ(scan.Out.find("chatter"), std::string::npos) << scan.Out;

    for (const std::vector<std::string>& command : {std::vector<std::string>{"export", catalog},
                                                    {"info", catalog, "--json"},
                                                    {"search", catalog, "*", "--json"}}) {
        SCOPED_TRACE(command.front());
        const TCliRun run = RunCli(command, env);
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(run.Out.find("chatter"), std::string::npos) << run.Out;
        EXPECT_FALSE(json::parse(run.Out, nullptr, false).is_discarded()) << run.Out;
    }
    // The plug-in did run: its value (the file's name) is in the catalog.
    EXPECT_NE(RunCli({"export", catalog}, env).Out.find(R"("printing.wdx\u0011Echo":"song.txt")"),
              std::string::npos);
    const TCliRun list = RunCli({"ls", catalog, "--sort", "name"}, env);
    EXPECT_EQ(list.Out.find("chatter"), std::string::npos) << list.Out;
}
#endif

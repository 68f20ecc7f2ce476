// The shell completion scripts: they load without errors, and bash completes commands, options
// and tree paths of the catalog named on the line.
#include "tests/cli/CatalogFixture.h"
#include "tests/support/TempTree.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace dexorin::test;

namespace {
const std::string kScripts = std::string(DEXORIN_SOURCE_DIR) + "/data/completion/";

// Runs a bash script (given as one argument, never through a second shell) and returns what it
// printed on standard output and standard error.
std::string RunBash(const std::string& script)
{
    const std::string command =
        "PATH='" DEXORIN_BIN_DIR "':\"$PATH\" bash --norc --noprofile -c '" + script + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    std::array<char, 4096> buffer{};
    while (pipe && std::fgets(buffer.data(), buffer.size(), pipe.get()))
        out += buffer.data();
    return out;
}

bool HaveShell(const char* name)
{
    return RunBash(std::string("command -v ") + name + " >/dev/null && echo yes") == "yes\n";
}
} // namespace

TEST(CliCompletion, BashCompletesCommandsOptionsAndTreePaths)
{
    TempTree tree;
    const std::string cat = tree.Path("cat.zkc");
    WriteFixtureCatalog(cat);
    const std::string complete =
        "source " + kScripts +
        "dexorin-cli.bash; t() { COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
        "_dexorin_cli; printf \"[%s]\" \"${COMPREPLY[@]}\"; echo; }; ";
    EXPECT_EQ(RunBash(complete + "t dexorin-cli sea"), "[search]\n");
    EXPECT_EQ(RunBash(complete + "t dexorin-cli search " + cat + " --fol"), "[--folders]\n");
    EXPECT_EQ(RunBash(complete + "t dexorin-cli ls " + cat + " back"), "[Backup/]\n");
    EXPECT_EQ(RunBash(complete + "t dexorin-cli search " + cat + " --in Backup/DATA"),
              "[Backup/DATA (/media/data)/]\n");
    EXPECT_EQ(RunBash(complete + "t dexorin-cli bookmark add " + cat + " Backup/DATA\\ \\(/media/data\\)/M"),
              "[Backup/DATA (/media/data)/Music/]\n");
}

TEST(CliCompletion, ZshAndFishScriptsParse)
{
    bool any = false;
    if (HaveShell("zsh")) {
        any = true;
        EXPECT_EQ(RunBash("zsh -n " + kScripts + "_dexorin-cli && echo ok"), "ok\n");
    }
    if (HaveShell("fish")) {
        any = true;
        EXPECT_EQ(RunBash("fish --no-execute " + kScripts + "dexorin-cli.fish && echo ok"), "ok\n");
    }
    if (!any) GTEST_SKIP() << "neither zsh nor fish is installed";
}

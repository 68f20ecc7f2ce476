#include "platform/linux/ProgramPaths.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

using namespace dexorin;

TEST(ProgramPaths, ConfigAndDataFoldersFollowXdgRules)
{
    const struct {
        const char* xdg;
        const char* home;
        const char* config;
        const char* data;
    } cases[] = {
        {"/xdg/conf", "/home/u", "/xdg/conf/", "/xdg/conf/"},
        {"/xdg/conf/", "/home/u", "/xdg/conf/", "/xdg/conf/"},
        {nullptr, "/home/u", "/home/u/.config/", "/home/u/.local/share/"},
        {"", "/home/u/", "/home/u/.config/", "/home/u/.local/share/"},
        {"relative/conf", "/home/u", "/home/u/.config/", "/home/u/.local/share/"}, // relative XDG is ignored
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConfigFolderFor(c.xdg, c.home), c.config);
        EXPECT_EQ(DataFolderFor(c.xdg, c.home), c.data);
    }
    // Without a usable HOME the password database gives an absolute folder.
    EXPECT_EQ(ConfigFolderFor(nullptr, "relative").front(), '/');
}

TEST(ProgramPaths, SettingsFileEndsInTheProductFolders)
{
    const std::string path = SettingsFilePath();
    EXPECT_TRUE(path.ends_with("/HOLLOWMERE/Dexorin/Dexorin.ini")) << path;
    EXPECT_EQ(path.rfind(SettingsFolder(), 0), 0u);
}

TEST(ProgramPaths, DataFolderIsTheBuildFolderOrTheInstalledShare)
{
    // The build stages Languages/ beside the test programs.
    EXPECT_EQ(ProgramDataFolderFor(DEXORIN_BIN_DIR), std::string(DEXORIN_BIN_DIR) + "/");
    // Installed: the data folder lies where the install layout puts it relative to the programs
    // ("../share/dexorin" unless a packager chose other folders).
    const auto installed = [](const std::string& bin) {
        return (std::filesystem::path(bin) / DEXORIN_DATA_FROM_BINDIR).lexically_normal().string() + "/";
    };
    EXPECT_EQ(ProgramDataFolderFor("/opt/dexorin/bin"), installed("/opt/dexorin/bin"));
    EXPECT_EQ(ProgramDataFolderFor("/usr/bin/"), installed("/usr/bin"));
    if (std::string_view(DEXORIN_DATA_FROM_BINDIR) == "../share/dexorin") {
        EXPECT_EQ(ProgramDataFolderFor("/usr/bin/"), "/usr/share/dexorin/");
    }

    EXPECT_EQ(ProgramDataFolder(), ProgramDataFolderFor(ExecutableFolder()));
    SetProgramDataFolder("/somewhere");
    EXPECT_EQ(ProgramDataFolder(), "/somewhere/");
    EXPECT_EQ(PackerPluginFolders().front(), "/somewhere/Plugins/WCX/");
    EXPECT_TRUE(ContentPluginFolders().back().ends_with("/dexorin/Plugins/WDX/"));
    SetProgramDataFolder("");
}

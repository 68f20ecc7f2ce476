#pragma once
// Helpers of the archive tests: a scratch folder, running the tools that build archives, and a
// compact text form of an entry tree to compare against.

#include "core/catalog/FileObject.h"
#include "core/scan/ScanTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace dexorin::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    [[nodiscard]] const std::string& Root() const { return m_root; }
    // Root + "/" + relative.
    [[nodiscard]] std::string Path(std::string_view relative) const;
    // Writes a file (parents made), optionally with a modification time (Unix seconds).
    std::string Write(std::string_view relative, std::string_view contents, long mtime = -1) const;
    std::string MakeDir(std::string_view relative) const;

private:
    std::string m_root;
};

// Whether a program is found on PATH.
[[nodiscard]] bool HaveTool(const std::string& name);
// Skips the test when a program that makes its fixture is missing.
#define REQUIRE_TOOL(tool)                                                                                   \
    if (!::dexorin::test::HaveTool(tool))                                                                    \
    GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh installs it)"

// Scan options with every plug-in off, so only the built-in readers list archives.
[[nodiscard]] inline TScanOptions NoPlugins()
{
    TScanOptions options;
    options.PluginsActive = false;
    return options;
}
// Runs argv (no shell) in folder; true when it exits with 0. Output goes nowhere.
bool Run(const std::vector<std::string>& argv, const std::string& folder);

// The children of object as text: files "name:size", folders "name/{...}" (children inside),
// separated by one blank, in Children order. Example: "a/{b.txt:3} c:0".
[[nodiscard]] std::string TreeText(const TFileObject& object);

// The object reached from root's children by names joined with "/" (exact case); nullptr if none.
[[nodiscard]] const TFileObject* Find(const TFileObject& root, std::string_view path);

// A file object as the scanner makes it, freed with FreeObjectTree.
[[nodiscard]] PFileObject MakeFileObject(std::string_view name);

// The folder of the test plug-ins of one kind ("wcx" or "wdx") built with the tests.
[[nodiscard]] std::string TestPluginDir(std::string_view kind);
// The folder of Debian's doublecmd-plugins (".../plugins"), or "" when not installed.
[[nodiscard]] std::string DoubleCmdPluginDir();

// Reads a whole file; empty when it cannot be read.
[[nodiscard]] std::string ReadFile(const std::string& path);

} // namespace dexorin::test

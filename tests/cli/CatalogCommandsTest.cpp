// End-to-end: the catalog commands and the failures every command shares.
#include "tests/cli/CatalogFixture.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TempTree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <nlohmann/json.hpp>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dexorin::test;
using nlohmann::json;

namespace {
// A failed command prints exactly one line, prefixed with the program's name, and nothing else.
void ExpectOneLineFailure(const TCliRun& run, int exitCode, const std::string& mentions)
{
    EXPECT_EQ(run.ExitCode, exitCode) << run.Err;
    EXPECT_EQ(run.Out, "");
    const auto lines = run.ErrLines();
    ASSERT_EQ(lines.size(), 1u) << run.Err;
    EXPECT_TRUE(lines[0].starts_with("dexorin-cli: ")) << lines[0];
    // mentions is any substring of the line, e.g. an option or a file name.
    EXPECT_NE(lines[0].find(mentions), std::string::npos) << lines[0];
}

// A folder that refuses new entries: mode 0555, and for root (who ignores modes) the immutable
// flag as well, where the file system keeps one. Restored on destruction so the tree can go.
class ReadOnlyFolder {
public:
    // For a non-root user, mode 0555 alone is enough, so Effective is true without trying the
    // flag. For root, Effective depends on whether setting the immutable flag succeeds.
    explicit ReadOnlyFolder(std::string path) : m_path(std::move(path))
    {
        ::chmod(m_path.c_str(), 0555);
        if (!TempTree::RunningAsRoot()) {
            m_effective = true;
            return;
        }
        m_effective = SetImmutable(true);
    }
    ~ReadOnlyFolder()
    {
        // The flag is cleared before the mode is restored, because chmod fails on an immutable
        // folder and TempTree could not then remove it.
        if (TempTree::RunningAsRoot()) SetImmutable(false);
        ::chmod(m_path.c_str(), 0755);
    }
    [[nodiscard]] bool Effective() const { return m_effective; }

private:
    // Changes only the immutable bit. Returns false when the folder cannot be opened or either
    // ioctl fails.
    bool SetImmutable(bool on)
    {
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }
    std::string m_path;
    bool m_effective = false;
};

json InfoJson(const std::string& catalog)
{
    const TCliRun run = RunCli({"info", "--json", catalog});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // Parsing without exceptions turns bad output into a discarded value, so the caller's
    // expectations fail instead of the test aborting.
    return json::parse(run.Out, nullptr, false);
}
} // namespace

TEST(CliCatalog, NewWritesAnEmptyCatalogAndNeverReplacesOneUnasked)
{
    TempTree tree;
    const std::string path = tree.Path("new.zkc");
    TCliRun run = RunCli({"new", path, "--author", "Ann"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(ReadFileBytes(path).size(), 750u); // header, plug-in list end, one root record

    const json info = InfoJson(path);
    EXPECT_EQ(info["author"], "Ann");
    EXPECT_EQ(info["protected"], false);
    EXPECT_EQ(info["encrypted"], false);
    EXPECT_EQ(info["files"], 0);

    // Refusing to overwrite exits 1; a name without the .zkc extension is a usage error and exits
    // 2.
    ExpectOneLineFailure(RunCli({"new", path}), 1, "exists already");
    EXPECT_EQ(RunCli({"new", "--force", path}).ExitCode, 0);
    ExpectOneLineFailure(RunCli({"new", tree.Path("noext")}), 2, ".zkc");
}

TEST(CliCatalog, InfoShowsHeaderAndStatistics)
{
    TempTree tree;
    const std::string path = tree.Path("cat.zkc");
    WriteFixtureCatalog(path);
    const json info = InfoJson(path);
    EXPECT_EQ(info["author"], "tester");
    EXPECT_EQ(info["disks"], 1);
    EXPECT_EQ(info["folders"], 1);
    EXPECT_EQ(info["files"], 5); // four files and one archive
    // Music's 4096 + 10 + 20, the archive's own 10240, and the 6 bytes inside it are all counted.
    EXPECT_EQ(info["total_size"], 4096 + 10 + 20 + 10240 + 6);
    ASSERT_EQ(info["bookmarks"].size(), 1u);
    EXPECT_EQ(info["bookmarks"][0]["name"], "fav");
    // Names are joined with backslashes from the catalog root, and the disk appears under its
    // display name.
    EXPECT_EQ(info["bookmarks"][0]["path"], "My Catalog\\Backup\\DATA (/media/data)\\Music");

    const TCliRun text = RunCli({"info", path});
    ASSERT_EQ(text.ExitCode, 0);
    EXPECT_NE(text.Out.find("Author:     tester"), std::string::npos) << text.Out;
}

// Bad input of every kind: one line on standard error, a non-zero status, no output.
TEST(CliCatalog, BadInputFailsWithOneClearLine)
{
    TempTree tree;
    const std::string good = tree.Path("good.zkc");
    WriteFixtureCatalog(good);
    const std::string bytes = ReadFileBytes(good);
    // Three corrupted copies are made, one with its last 30 bytes cut, one with only its first 100
    // bytes kept, and one with every seventh byte from offset 700 overwritten. An empty file and a
    // folder named like a catalog follow.
    WriteFileBytes(tree.Path("truncated.zkc"), bytes.substr(0, bytes.size() - 30));
    WriteFileBytes(tree.Path("short.zkc"), bytes.substr(0, 100));
    std::string garbage = bytes;
    for (std::size_t i = 700; i < garbage.size(); i += 7)
        garbage[i] = '\xEE';
    WriteFileBytes(tree.Path("garbage.zkc"), garbage);
    WriteFileBytes(tree.Path("empty.zkc"), "");
    tree.Dir("folder.zkc");

    struct Case {
        std::vector<std::string> Args;
        int Exit;
        std::string Mentions;
    };
    // Exit 1 means input that cannot be read or found; exit 2 means bad usage.
    const Case cases[] = {
        {{"info", tree.Path("missing.zkc")}, 1, "No such file"},
        {{"info", tree.Path("truncated.zkc")}, 1, "truncated.zkc"},
        {{"ls", tree.Path("short.zkc")}, 1, "short.zkc"},
        {{"export", tree.Path("garbage.zkc")}, 1, "garbage.zkc"},
        {{"tree", tree.Path("empty.zkc")}, 1, "empty.zkc"},
        {{"info", tree.Path("folder.zkc")}, 1, "folder"},
        {{"info", "--frobnicate", good}, 2, "--frobnicate"},
        {{"frobnicate", good}, 2, "unknown command 'frobnicate'"},
        {{"frobnicate", "--help"}, 2, "unknown command 'frobnicate'"},
        {{"protect", good, "--password", "secret"}, 2, "--password"}, // never a plain argument
        {{"export", "--format", "xml", good}, 2, "xml"},
        {{"ls", good, "Backup\\Nowhere"}, 1, "Nowhere"},
        {{}, 2, "subcommand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.empty() ? "(no arguments)" : c.Args[0] + " " + c.Args.back());
        ExpectOneLineFailure(RunCli(c.Args), c.Exit, c.Mentions);
    }
    // No failing command may change the good catalog.
    EXPECT_EQ(ReadFileBytes(good), bytes);
}

TEST(CliCatalog, ProtectHelpSaysProtectionOnlyStopsHonestUsers)
{
    const TCliRun run = RunCli({"protect", "--help"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    for (const char* said : {"only keeps honest users", "read the password back", "anywhere else"})
        EXPECT_NE(run.Out.find(said), std::string::npos) << said << "\n" << run.Out;
}

TEST(CliCatalog, ProtectedCatalogChangesOnlyWithItsPassword)
{
    TempTree tree;
    const std::string path = tree.Path("cat.zkc");
    WriteFixtureCatalog(path);
    // The new password arrives on descriptor 3 with a trailing newline, and the later unprotect
    // with "Sesame" succeeds, so the newline is not part of the password.
    TCliRun run = RunCli({"protect", path, "--new-password-fd", "3"}, WithFd3("Sesame\n"));
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::string protectedBytes = ReadFileBytes(path);

    // Reading needs no password.
    EXPECT_EQ(InfoJson(path)["protected"], true);
    EXPECT_EQ(RunCli({"export", path}).ExitCode, 0);

    // Changing does: none (no terminal), a wrong one, the right one in another case.
    ExpectOneLineFailure(RunCli({"unprotect", path}), 1, "DEXORIN_PASSWORD");
    ExpectOneLineFailure(RunCli({"unprotect", path}, WithEnv("DEXORIN_PASSWORD=wrong")), 1,
                         "Invalid password");
    // "sesame" is rejected, so the comparison is case-sensitive.
    ExpectOneLineFailure(RunCli({"--password-fd", "3", "unprotect", path}, WithFd3("sesame")), 1,
                         "Invalid password");
    // None of the failed attempts may change the file.
    EXPECT_EQ(ReadFileBytes(path), protectedBytes);

    run = RunCli({"unprotect", path}, WithEnv("DEXORIN_PASSWORD=Sesame"));
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(InfoJson(path)["protected"], false);
}

TEST(CliCatalog, ProtectRefusesAPasswordTheFileCannotKeep)
{
    TempTree tree;
    const std::string path = tree.Path("cat.zkc");
    WriteFixtureCatalog(path);
    const std::string before = ReadFileBytes(path);
    // A 190-character password fails, and the message names 189.
    ExpectOneLineFailure(RunCli({"protect", path}, WithEnv("DEXORIN_NEW_PASSWORD=" + std::string(190, 'x'))),
                         1, "189");
    ExpectOneLineFailure(RunCli({"protect", path}, WithEnv("DEXORIN_NEW_PASSWORD=")), 1, "empty");
    ExpectOneLineFailure(RunCli({"protect", path}, WithEnv("DEXORIN_NEW_PASSWORD=a\nb")), 1, "line break");
    // With neither DEXORIN_NEW_PASSWORD nor a descriptor given, protect has no new password.
    ExpectOneLineFailure(RunCli({"protect", path}), 1, "no new password");
    EXPECT_EQ(ReadFileBytes(path), before);
}

TEST(CliCatalog, SaveAsEnciphersByExtensionAndKeepsProtection)
{
    TempTree tree;
    const std::string plain = tree.Path("cat.zkc");
    WriteFixtureCatalog(plain);
    ASSERT_EQ(RunCli({"protect", plain}, WithEnv("DEXORIN_NEW_PASSWORD=pw")).ExitCode, 0);

    // Allowed without the password: the copy stays protected with the same password.
    const std::string encrypted = tree.Path("copy.zke");
    TCliRun run = RunCli({"save-as", plain, encrypted});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // The copy must begin with the five-byte header of the enciphered format.
    EXPECT_EQ(ReadFileBytes(encrypted).substr(0, 5), std::string("\x04zke!", 5));
    const json info = InfoJson(encrypted);
    EXPECT_EQ(info["encrypted"], true);
    EXPECT_EQ(info["protected"], true);
    EXPECT_EQ(info["files"], 5);
    // Unprotecting the copy with "pw" shows the password carried over.
    EXPECT_EQ(RunCli({"unprotect", encrypted}, WithEnv("DEXORIN_PASSWORD=pw")).ExitCode, 0);

    // Same tree either way.
    json a = json::parse(RunCli({"export", plain}).Out, nullptr, false);
    json b = json::parse(RunCli({"export", encrypted}).Out, nullptr, false);
    // Only the object trees are compared.
    EXPECT_EQ(a["root"], b["root"]);

    ExpectOneLineFailure(RunCli({"save-as", plain, encrypted}), 1, "exists already");
    // The extension check is case-sensitive: ".ZKE" is a usage error.
    ExpectOneLineFailure(RunCli({"save-as", plain, tree.Path("copy.ZKE")}), 2, ".zke");
}

TEST(CliCatalog, FailedWriteLeavesEveryFileAsItWas)
{
    TempTree tree;
    const std::string path = tree.Path("cat.zkc");
    WriteFixtureCatalog(path);
    const std::string before = ReadFileBytes(path);

    // A missing parent folder makes the write fail before the source is touched.
    ExpectOneLineFailure(RunCli({"save-as", path, tree.Path("missing/dir/copy.zkc")}), 1, "cannot save");
    ExpectOneLineFailure(RunCli({"export", path, "-o", tree.Path("missing/out.json")}), 1, "cannot write");
    EXPECT_EQ(ReadFileBytes(path), before);

    tree.Dir("ro");
    ReadOnlyFolder ro(tree.Path("ro"));
    // When neither the mode nor the flag can stop writes, the remaining checks cannot hold, so
    // they are skipped.
    if (!ro.Effective())
        GTEST_SKIP() << "root writes into read-only folders, and this file system has no immutable flag";
    ExpectOneLineFailure(RunCli({"save-as", path, tree.Path("ro/copy.zkc")}), 1, "cannot save");
    ExpectOneLineFailure(RunCli({"new", tree.Path("ro/new.zkc")}), 1, "cannot save");
    ExpectOneLineFailure(RunCli({"export", path, "-o", tree.Path("ro/out.json")}), 1, "cannot write");
}

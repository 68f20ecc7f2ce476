// End-to-end: synchronising scanned folders with the machine's own volumes.
#include "tests/cli/CliRunner.h"
#include "tests/support/TempTree.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace dexorin::test;

TEST(CliSync, RescansKeepsCaptionsAndDeletesOnlyWhenAsked)
{
    TempTree tree;
    tree.File("data/a.txt", "a").Dir("data/sub");
    TempTree out;
    const std::string cat = out.Path("cat.zkc");
    ASSERT_EQ(RunCli({"scan", "-q", cat, tree.Path("data")}).ExitCode, 0);
    ASSERT_EQ(RunCli({"rename", cat, "data", "My data"}).ExitCode, 0);

    // New on the medium: found by the next sync; the caption given by hand stays.
    tree.File("data/sub/new.txt", "new");
    TCliRun run = RunCli({"sync", "--dry-run", cat, "My data"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "+ My data/sub/new.txt\n"
                       "Would synchronise 1 object: 1 added, 0 removed, 0 changed (nothing saved)\n"
                       "  Added 1: My data/sub/new.txt\n");
    EXPECT_EQ(RunCli({"search", cat, "new.txt"}).Out, "");
    run = RunCli({"sync", cat, "My data"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out,
              "Synchronised 1 object: 1 added, 0 removed, 0 changed\n  Added 1: My data/sub/new.txt\n");
    EXPECT_EQ(RunCli({"search", cat, "new.txt"}).Out.substr(0, 31), "My Catalog\\My data\\sub\\new.txt\t");

    // Gone from the medium: kept unless deletion is asked for.
    tree.Remove("data/a.txt");
    ASSERT_EQ(RunCli({"sync", cat, "My data\\a.txt"}).ExitCode, 0);
    EXPECT_NE(RunCli({"search", cat, "a.txt"}).Out, "");
    run = RunCli({"sync", cat, "My data\\a.txt", "--delete-missing"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "Synchronised 0 objects: 0 added, 0 removed, 0 changed; deleted 1 missing\n"
                       "  Deleted as missing 1: a.txt\n");
    EXPECT_EQ(RunCli({"search", cat, "a.txt"}).Out, "");

    run = RunCli({"sync", cat, "Nowhere"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.ErrLines().size(), 1u) << run.Err;
}

// A file renamed on the medium is recognised after the catalog was saved and read again (same
// size and date): it keeps its comment, and the summary says it moved.
TEST(CliSync, ARenamedFileKeepsItsCommentAcrossTheSavedCatalog)
{
    TempTree tree;
    tree.File("data/a.txt", "a").File("data/b.txt", "bravo");
    TempTree out;
    const std::string cat = out.Path("cat.zkc");
    ASSERT_EQ(RunCli({"scan", "-q", cat, tree.Path("data")}).ExitCode, 0);
    ASSERT_EQ(RunCli({"comment", cat, "data/b.txt", "keep me"}).ExitCode, 0);
    std::filesystem::create_directory(tree.Path("data/sub"));
    std::filesystem::rename(tree.Path("data/b.txt"), tree.Path("data/sub/bee.txt"));

    TCliRun run = RunCli({"sync", "-l", cat, "data"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "+ data/sub\n"
                       "> data/b.txt -> data/sub/bee.txt\n"
                       "Synchronised 1 object: 1 added, 0 removed, 0 changed, 1 moved\n"
                       "  Added 1: data/sub\n"
                       "  Moved 1: data/b.txt -> data/sub/bee.txt\n");
    EXPECT_NE(RunCli({"show", cat, "data/sub/bee.txt"}).Out.find("keep me"), std::string::npos);
    run = RunCli({"sync", cat, "data"});
    EXPECT_EQ(run.Out, "Synchronised 1 object: 0 added, 0 removed, 0 changed\n  Nothing has changed\n");
}

// A catalog scanned with hashes is synchronised with hashing: a file that rotted (one flipped
// byte, its date put back) keeps its catalogued record and is reported as corrupted, and a file
// renamed with a new date is still found by its hash, so its comment stays.
TEST(CliSync, HashesTellCorruptedFilesAndRenamedOnesWithANewDate)
{
    TempTree tree;
    tree.File("data/rot.bin", "0123456789").File("data/b.txt", "bravo");
    TempTree out;
    const std::string cat = out.Path("cat.zkc");
    ASSERT_EQ(RunCli({"scan", "-q", "--hash", cat, tree.Path("data")}).ExitCode, 0);
    ASSERT_EQ(RunCli({"comment", cat, "data/b.txt", "keep me"}).ExitCode, 0);

    struct stat st {};
    ASSERT_EQ(::stat(tree.Path("data/rot.bin").c_str(), &st), 0);
    tree.File("data/rot.bin", "0123456780");
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, tree.Path("data/rot.bin").c_str(), times, 0), 0);
    std::filesystem::rename(tree.Path("data/b.txt"), tree.Path("data/c.txt"));
    const timespec later[2] = {{st.st_mtim.tv_sec + 3600, 0}, {st.st_mtim.tv_sec + 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, tree.Path("data/c.txt").c_str(), later, 0), 0);

    TCliRun run = RunCli({"sync", "-l", cat, "data"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "! data/rot.bin\n"
                       "> data/b.txt -> data/c.txt\n"
                       "Synchronised 1 object: 0 added, 0 removed, 0 changed, 1 moved, 1 corrupted\n"
                       "  Corrupted 1: data/rot.bin\n"
                       "  Moved 1: data/b.txt -> data/c.txt\n");
    EXPECT_NE(RunCli({"show", cat, "data/c.txt"}).Out.find("keep me"), std::string::npos);
    // The catalog still holds the good copy's hash: the medium keeps failing verification.
    run = RunCli({"verify", cat, "data"});
    EXPECT_EQ(run.ExitCode, 4);
    EXPECT_EQ(run.Out.substr(0, run.Out.find('\n')), "corrupted\tdata/rot.bin");
}

// Folders on file systems without a serial number of their own are found again: two tmpfs
// mounts that share their identity (the second is the one scanned) and an overlay mount, as in
// containers and live systems. Mounting needs root; other users skip.
TEST(CliSync, FoldersOnTmpfsAndOverlayMountsAreFoundAgain)
{
    TempTree tree;
    tree.Dir("ram1")
        .Dir("ram2")
        .Dir("lower")
        .File("lower/ovldata/a.txt", "a")
        .Dir("upper")
        .Dir("work")
        .Dir("merged");
    if (mount("tmpfs", tree.Path("ram1").c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    TMountGuard ram1(tree.Path("ram1"));
    ASSERT_EQ(mount("tmpfs", tree.Path("ram2").c_str(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
    TMountGuard ram2(tree.Path("ram2"));
    tree.File("ram2/ramdata/a.txt", "a");
    const std::string options = "lowerdir=" + tree.Path("lower") + ",upperdir=" + tree.Path("upper") +
                                ",workdir=" + tree.Path("work");
    const bool overlay = mount("overlay", tree.Path("merged").c_str(), "overlay", 0, options.c_str()) == 0;
    TMountGuard merged(overlay ? tree.Path("merged") : std::string());

    TempTree out;
    const std::string cat = out.Path("cat.zkc");
    std::vector<std::pair<std::string, std::string>> folders = {{"ramdata", "ram2/ramdata"}};
    if (overlay) folders.emplace_back("ovldata", "merged/ovldata");
    for (const auto& [caption, relative] : folders) {
        ASSERT_EQ(RunCli({"scan", "-q", cat, tree.Path(relative)}).ExitCode, 0) << caption;
        tree.File(relative + "/new.txt", "new");
        const TCliRun run = RunCli({"sync", cat, caption});
        EXPECT_EQ(run.ExitCode, 0) << caption << ": " << run.Err;
        EXPECT_EQ(RunCli({"search", cat, "new.txt"}).Out.find("My Catalog\\" + caption + "\\new.txt\t"), 0u)
            << caption;
        tree.Remove(relative + "/new.txt");
        ASSERT_EQ(RunCli({"rm", cat, caption}).ExitCode, 0);
    }
    if (!overlay) GTEST_SKIP() << "overlay mounts are not available here; the tmpfs case was checked";
}

// End-to-end: what the tool writes and where — links, FIFOs, devices, standard output, locks — and
// the files it refuses to read or write.
#include "core/catalog/Catalog.h"
#include "core/util/FileLock.h"
#include "tests/cli/CatalogFixture.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TempTree.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace dexorin::test;
namespace fs = std::filesystem;

namespace {

// Runs the tool with its standard output on fd and returns the exit status (-1 on timeout) and
// what it wrote on standard error.
std::pair<int, std::string> RunWithStdout(const std::vector<std::string>& args, int fd,
                                          const std::string& errFile)
{
    // The program path is both argv[0] and the path posix_spawn runs, with the given arguments
    // following it in order.
    std::vector<std::string> all{CliProgram()};
    all.insert(all.end(), args.begin(), args.end());
    // The argv pointers point into the strings held by all, so all must live until the spawn is
    // done; the trailing nullptr ends the list as exec requires.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The child's environment holds only this one variable, so the settings folder points at a
    // path that does not exist.
    std::string config = "XDG_CONFIG_HOME=/nonexistent-dexorin-test-config";
    std::vector<char*> env{config.data(), nullptr};
    // File actions run in the child in the order added: standard input from /dev/null, fd
    // duplicated onto standard output, then standard error truncated into errFile with mode 0600.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno; any non-zero result means no
    // child exists, so there is nothing to wait for.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {-1, "cannot start the program"};
    int status = 0;
    // Polling with WNOHANG every 5 ms lets the loop keep a 60-second deadline, which a blocking
    // waitpid could not.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        // Past the deadline the child is killed and then reaped, so no zombie is left behind.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return {-1, "timed out"};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child ended by a signal reports 128 plus the signal number, as a shell does; one killed by
    // SIGPIPE (13) would give 141, which the closed-pipe case, expecting 0, would then show.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadFileBytes(errFile)};
}

// Counts newline characters only, so a last line without one is not counted: "a\nb" gives 1.
std::size_t LineCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class CliFiles : public ::testing::Test {
protected:
    // Each test starts from a freshly written fixture catalog at m_cat.
    void SetUp() override { WriteFixtureCatalog(m_cat); }
    // Returns standard output only; the tree command's exit status is not checked here.
    std::string Tree(const std::string& catalog) { return RunCli({"tree", catalog}).Out; }

    TempTree m_tree;
    // Declared after m_tree because members are initialized in declaration order and Path needs
    // the tree to exist.
    std::string m_cat = m_tree.Path("cat.zkc");
};

} // namespace

// The link's target is the relative name "cat.zkc", so it resolves against the link's own folder
// inside the temporary tree.
TEST_F(CliFiles, ChangesThroughALinkReachTheLinkedCatalog)
{
    fs::create_symlink("cat.zkc", m_tree.Path("link.zkc"));
    const TCliRun run = RunCli({"group", m_tree.Path("link.zkc"), "Added"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // The change must reach the target while the link stays a symbolic link, not one replaced by a
    // regular file holding the new catalog.
    EXPECT_TRUE(fs::is_symlink(m_tree.Path("link.zkc")));
    // The new group is looked for as its own indented line in the tree of the target catalog, not
    // of the link.
    EXPECT_NE(Tree(m_cat).find("  Added\n"), std::string::npos) << Tree(m_cat);
}

TEST_F(CliFiles, OutputsToFifosAndStandardOutputAreWrittenAsTheyCome)
{
    // Each command ends with "-o" so the output path can be appended for each kind of destination.
    const std::vector<std::vector<std::string>> commands = {
        {"export", m_cat, "--format", "csv", "-o"},
        {"export", m_cat, "-o"},
        {"report", m_cat, "--title", "T", "-o"},
    };
    for (const auto& command : commands) {
        // command[2] is the word after the catalog, which tells the two export forms apart
        // ("--format" against "-o").
        SCOPED_TRACE(command[0] + " " + command[2]);
        auto args = command;
        args.push_back(m_tree.Path("regular.out"));
        const TCliRun regular = RunCli(args);
        ASSERT_EQ(regular.ExitCode, 0) << regular.Err;
        // The bytes written to a regular file are the reference that standard output and the FIFO
        // must match exactly.
        const std::string expected = ReadFileBytes(m_tree.Path("regular.out"));
        ASSERT_FALSE(expected.empty());

        args.back() = "-";
        const TCliRun toStdout = RunCli(args);
        EXPECT_EQ(toStdout.ExitCode, 0) << toStdout.Err;
        EXPECT_EQ(toStdout.Out, expected);

        const std::string fifo = m_tree.Path("out.fifo");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Opening a FIFO for reading blocks until a writer opens it, so the reader must already
        // run on its own thread when the tool starts; it reads until the writer closes.
        auto reader = std::async(std::launch::async, [&] {
            std::ifstream in(fifo, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        });
        args.back() = fifo;
        const TCliRun toFifo = RunCli(args);
        EXPECT_EQ(toFifo.ExitCode, 0) << toFifo.Err;
        // A failed run may never have opened the FIFO, leaving the reader blocked in its open;
        // opening and closing a writer end releases it with an empty read.
        if (toFifo.ExitCode != 0) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); // let the reader end
            if (fd >= 0) ::close(fd);
        }
        // The wait is bounded at 30 seconds so a stuck reader fails the test instead of hanging
        // it.
        ASSERT_EQ(reader.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        EXPECT_EQ(reader.get(), expected);
        // lstat, not stat, so a symbolic link put in place of the FIFO is also caught.
        struct stat st {};
        ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced by a file";
        // Removed so mkfifo can create it again for the next command.
        fs::remove(fifo);
    }
}

TEST_F(CliFiles, OutputOverTheCatalogBeingReadIsRefused)
{
    // The catalog is named once directly and once through a link; both must be recognized as the
    // file being read.
    fs::create_symlink("cat.zkc", m_tree.Path("link.zkc"));
    const std::string before = ReadFileBytes(m_cat);
    for (const std::string& output : {m_cat, m_tree.Path("link.zkc")})
        for (const char* command : {"export", "report"}) {
            SCOPED_TRACE(std::string(command) + " -o " + output);
            const TCliRun run = RunCli({command, m_cat, "-o", output});
            EXPECT_NE(run.ExitCode, 0);
            EXPECT_EQ(run.ErrLines().size(), 1u) << run.Err;
            // Checked after each refusal, so a single overwrite by any command and name pair is
            // caught.
            EXPECT_EQ(ReadFileBytes(m_cat), before);
        }
}

TEST_F(CliFiles, FailedWritesToStandardOutputFailTheCommandAndAClosedPipeEndsItQuietly)
{
    // Adds a bookmark so that "bookmark list" has something to write.
    ASSERT_EQ(RunCli({"bookmark", "add", m_cat, "Backup", "--name", "b"}).ExitCode, 0);
    const std::vector<std::vector<std::string>> commands = {
        {"ls", m_cat, "Backup\\DATA (/media/data)\\Music"},
        {"tree", m_cat},
        {"info", m_cat},
        {"search", m_cat, "*"},
        {"bookmark", "list", m_cat},
        {"export", m_cat},
    };
    // With its read end closed, writes to this pipe fail with EPIPE or raise SIGPIPE in the
    // writer.
    int closedPipe[2];
    ASSERT_EQ(::pipe(closedPipe), 0);
    ::close(closedPipe[0]);
    // Every write to /dev/full fails with ENOSPC; where it cannot be opened, only the closed pipe
    // is tried.
    const int full = ::open("/dev/full", O_WRONLY);
    struct Sink {
        const char* what;
        int fd;
    };
    std::vector<Sink> sinks{{"closed pipe", closedPipe[1]}};
    if (full >= 0) sinks.push_back({"/dev/full", full});
    for (const Sink& sink : sinks)
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(sink.what) + ": " + command[0]);
            const auto [status, err] = RunWithStdout(command, sink.fd, m_tree.Path("err.txt"));
            // The two sinks are told apart by their file descriptor.
            if (sink.fd == closedPipe[1]) {
                // The reader wanted no more, as "search ... | head" does: nothing to report.
                EXPECT_EQ(status, 0) << err;
                EXPECT_EQ(err, "");
                continue;
            }
            // A write error on standard output must end the command with status 1 and exactly one
            // error line naming standard output.
            EXPECT_EQ(status, 1) << err;
            EXPECT_EQ(LineCount(err), 1u) << err;
            EXPECT_NE(err.find("standard output"), std::string::npos) << err;
        }
    // A command that failed keeps its status and its own line.
    const auto [status, err] =
        RunWithStdout({"ls", m_cat, "Backup\\Nowhere"}, closedPipe[1], m_tree.Path("err.txt"));
    // Its status stays 1 and its single line names the missing path, not the pipe.
    EXPECT_EQ(status, 1) << err;
    EXPECT_EQ(LineCount(err), 1u) << err;
    EXPECT_NE(err.find("Nowhere"), std::string::npos) << err;
    ::close(closedPipe[1]);
    if (full >= 0) ::close(full);
}

TEST_F(CliFiles, ALockedCatalogIsRefusedAtOnceAndReadersGoOn)
{
    const std::string before = ReadFileBytes(m_cat);
    // The lock is held by this test process throughout, so the tool finds the catalog locked by
    // another process.
    dexorin::TFileLock held;
    ASSERT_TRUE(held.Lock(m_cat, dexorin::TFileLock::Exclusive).ok());
    const TCliRun change = RunCli({"group", m_cat, "X"});
    EXPECT_EQ(change.ExitCode, 1);
    ASSERT_EQ(change.ErrLines().size(), 1u) << change.Err;
    EXPECT_NE(change.Err.find("in use by another Dexorin program"), std::string::npos) << change.Err;
    // The refused change must leave the catalog's bytes untouched.
    EXPECT_EQ(ReadFileBytes(m_cat), before);
    // A read-only command still succeeds while the exclusive lock is held.
    EXPECT_EQ(RunCli({"tree", m_cat}).ExitCode, 0);
}

TEST_F(CliFiles, ConcurrentChangesNeverLoseOne)
{
    // Two scans race into one catalog, each under its own group: whichever succeeds has its group
    // kept; one that cannot have the catalog says so and fails.
    TempTree source;
    // A one-file source keeps each scan short while the race is repeated five times.
    source.File("a.txt", "a");
    for (int round = 0; round < 5; ++round) {
        const std::string g1 = "One" + std::to_string(round), g2 = "Two" + std::to_string(round);
        // Both runs are started on their own threads before either result is awaited, so the two
        // processes can overlap.
        auto first = std::async(std::launch::async, [&] {
            return RunCli({"scan", "-q", m_cat, source.Root(), "-g", g1});
        });
        auto second = std::async(std::launch::async, [&] {
            return RunCli({"scan", "-q", m_cat, source.Root(), "-g", g2});
        });
        const TCliRun a = first.get(), b = second.get();
        // One tree listing taken after both runs is checked against each run's outcome.
        const std::string tree = Tree(m_cat);
        for (const auto& [run, group] : {std::pair{&a, g1}, std::pair{&b, g2}}) {
            SCOPED_TRACE(group);
            if (run->ExitCode == 0) {
                EXPECT_NE(tree.find("  " + group + "\n"), std::string::npos) << tree;
            } else {
                // A run that lost the race must fail with status 1, one error line, and leave no
                // trace of its group.
                EXPECT_EQ(run->ExitCode, 1);
                EXPECT_EQ(run->ErrLines().size(), 1u) << run->Err;
                EXPECT_EQ(tree.find("  " + group + "\n"), std::string::npos) << tree;
            }
        }
    }
}

TEST_F(CliFiles, RemovingPathsNamedTwiceOrNestedRemovesEachOnce)
{
    const std::vector<std::vector<std::string>> cases = {
        {"Backup\\DATA (/media/data)\\Music", "Backup\\DATA (/media/data)\\Music"},
        {"Backup", "Backup\\DATA (/media/data)", "Backup\\DATA (/media/data)\\Music\\song.mp3"},
        {"Backup\\DATA (/media/data)\\Music\\song.mp3", "Backup\\DATA (/media/data)"},
    };
    for (const auto& paths : cases) {
        SCOPED_TRACE(paths.front() + " ...");
        // Each case starts from a fresh fixture, since the previous case removed parts of it.
        WriteFixtureCatalog(m_cat);
        std::vector<std::string> args{"rm", m_cat};
        args.insert(args.end(), paths.begin(), paths.end());
        const TCliRun run = RunCli(args);
        // Naming a path twice or inside another removed path must not make the command fail on the
        // second removal.
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        const std::string tree = Tree(m_cat);
        // When Music is named twice, Music must be gone; in the nested cases DATA, itself removed
        // or under the removed Backup, must be gone.
        EXPECT_EQ(tree.find(paths.size() == 2 && paths[0] == paths[1] ? "Music" : "DATA"), std::string::npos)
            << tree;
        // An entry named Empty must remain in every case, showing the removal went no wider.
        EXPECT_NE(tree.find("Empty"), std::string::npos) << tree;
    }
}

TEST_F(CliFiles, FifosAreRefusedAsCatalogsAndTemplates)
{
    const std::string fifo = m_tree.Path("fifo.zkc");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A tool that opened the FIFO for reading would block waiting for a writer; the 20-second
    // deadline then ends the run with a negative code.
    TCliInput quick;
    quick.DeadlineSeconds = 20;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", fifo},
          {"group", fifo, "X"},
          {"scan", fifo, m_tree.Path(".")},
          {"report", m_cat, "--template", fifo, "-o", m_tree.Path("r.htm")}}) {
        SCOPED_TRACE(args[0]);
        const TCliRun run = RunCli(args, quick);
        EXPECT_EQ(run.ExitCode, 1) << (run.ExitCode < 0 ? "waited for a writer" : run.Err);
        EXPECT_NE(run.Err.find("not a regular file"), std::string::npos) << run.Err;
    }
    // The refused template must also leave no report file behind.
    EXPECT_FALSE(fs::exists(m_tree.Path("r.htm")));
}

TEST_F(CliFiles, ScanIntoAFolderThatCannotBeWrittenFailsBeforeScanning)
{
    TempTree source;
    source.File("a.txt", "a");
    // A catalog in a folder that does not exist cannot be saved by any user.
    std::vector<std::string> catalogs{m_tree.Path("missing/new.zkc")};
    // Root ignores folder permissions, so the read-only folder is only tried for other users.
    if (::geteuid() != 0) {
        fs::create_directory(m_tree.Path("ro"));
        fs::permissions(m_tree.Path("ro"), fs::perms::owner_read | fs::perms::owner_exec);
        catalogs.push_back(m_tree.Path("ro/new.zkc"));
    }
    for (const std::string& catalog : catalogs) {
        SCOPED_TRACE(catalog);
        const TCliRun run = RunCli({"scan", catalog, source.Root()});
        EXPECT_EQ(run.ExitCode, 1);
        // A failed save must not print the scan summary.
        EXPECT_EQ(run.Out, "") << "no summary of a scan that was not saved";
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.Err;
        EXPECT_NE(run.Err.find("cannot save"), std::string::npos) << run.Err;
        EXPECT_FALSE(fs::exists(catalog));
    }
    // Write permission is restored so the folder's contents can be removed afterwards.
    if (::geteuid() != 0) fs::permissions(m_tree.Path("ro"), fs::perms::owner_all);
}

TEST_F(CliFiles, HugeSizesGiveSaturatedTotals)
{
    // Two files of the largest size: their sum cannot be represented, and every total the tool
    // shows stays at the largest size instead of wrapping to a negative number.
    dexorin::TCatalog catalog;
    catalog.New();
    dexorin::PFileObject root = dexorin::NewObject("My Catalog", dexorin::okCatalog, true);
    for (const char* name : {"a.bin", "b.bin"}) {
        dexorin::PFileObject file = dexorin::NewObject(name, dexorin::okFile, false);
        // Each file gets the largest signed 64-bit size, so the sum, 2 × 9223372036854775807,
        // overflows.
        file->Size = std::numeric_limits<std::int64_t>::max();
        dexorin::AppendChild(root, file);
    }
    ASSERT_TRUE(catalog.SaveToFile(m_cat, *root, 1).ok());
    // The object tree is freed after saving; the tool reads only the saved file.
    dexorin::FreeObjectTree(root);

    const TCliRun info = RunCli({"info", "--json", m_cat});
    ASSERT_EQ(info.ExitCode, 0) << info.Err;
    // The JSON total must be exactly the largest value, 9223372036854775807.
    EXPECT_NE(info.Out.find("\"total_size\":9223372036854775807"), std::string::npos) << info.Out;
    const TCliRun report = RunCli({"report", m_cat, "-o", "-"});
    ASSERT_EQ(report.ExitCode, 0) << report.Err;
    // The report's statistics row is found by its class attribute and searched up to the end of
    // its line for a minus sign.
    const std::size_t stat = report.Out.find("CLASS=\"TBL_STAT\"");
    ASSERT_NE(stat, std::string::npos);
    const std::string line = report.Out.substr(stat, report.Out.find('\n', stat) - stat);
    EXPECT_EQ(line.find('-'), std::string::npos) << line;
}

// Content hashes: the values the reference tools give, and what a scan with hashes records for
// files that change under it, archives and links.
#include "core/scan/ContentHash.h"

#include "core/scan/pipeline/ScanJob.h"
#include "tests/support/TempTree.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

using namespace dexorin;

namespace {

// The first word the command prints, or "" when it cannot be run.
std::string FirstWordOf(const std::string& command)
{
    // Standard error is discarded, so a missing tool gives no output and a non-zero exit status.
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    // A failed or missing command gives "" rather than part of its output.
    if (::pclose(pipe) != 0) return {};
    // The tools print the digest, blanks, then the file name, so the text up to the first blank is
    // the digest.
    return out.substr(0, out.find_first_of(" \t\n"));
}

TScanOptions HashingOptions(THashKind kind)
{
    TScanOptions options;
    // Sets only the hash kind, with DescActive off.
    options.DescActive = false;
    options.ContentHashes = kind;
    return options;
}

// A linear search by name; callers dereference the result without checking it, so a missing child
// fails the test by crashing.
PFileObject ChildNamed(const TFileObject& folder, std::string_view name)
{
    for (PFileObject c : *folder.Children)
        if (c->Name() == name) return c;
    return nullptr;
}

} // namespace

TEST(ContentHash, EqualsTheReferenceToolsForEmptyTinyOddSizedAndSparseFiles)
{
    test::TempTree tree;
    // 1 MiB + 1 bytes, so the size is not a multiple of any power-of-two block.
    std::string odd((1 << 20) + 1, '\0');
    for (std::size_t i = 0; i < odd.size(); ++i)
        odd[i] = static_cast<char>((i * 2654435761u) >> 13);
    // 20 MiB + 3 bytes with no data written, read back as zeros.
    tree.File("empty").File("one", "x").File("odd", odd).SparseFile("sparse", (std::int64_t{20} << 20) + 3);
    for (const char* name : {"empty", "one", "odd", "sparse"}) {
        const std::string path = tree.Path(name);
        const std::string xxh = FirstWordOf("xxhsum -H128 '" + path + "'");
        const std::string sha = FirstWordOf("sha256sum '" + path + "'");
        if (xxh.empty() || sha.empty()) GTEST_SKIP() << "xxhsum or sha256sum is not installed";
        const THashResult a = HashFile(path, THashKind::Xxh128);
        const THashResult b = HashFile(path, THashKind::Sha256);
        ASSERT_EQ(a.Outcome, THashOutcome::Done) << name << ": " << a.Error;
        // A stored value is the kind's name, a colon, then the digest as the tools print it.
        EXPECT_EQ(a.Value, "xxh128:" + xxh) << name;
        EXPECT_EQ(b.Value, "sha256:" + sha) << name;
        EXPECT_EQ(DigestOfHashValue(b.Value), sha);
    }
    // Hashing bytes in memory gives the same value as hashing a file holding them.
    EXPECT_EQ(HashBytes("x", THashKind::Sha256), HashFile(tree.Path("one"), THashKind::Sha256).Value);
}

TEST(ContentHash, NamesAndFilesThatAreNotHashed)
{
    EXPECT_EQ(ParseHashKind("XXH3"), THashKind::Xxh128);
    EXPECT_EQ(ParseHashKind("sha256"), THashKind::Sha256);
    EXPECT_EQ(ParseHashKind("md5"), std::nullopt);
    EXPECT_EQ(KindOfHashValue("sha256:00"), THashKind::Sha256);
    EXPECT_EQ(KindOfHashValue("crc:00"), THashKind::None);

    test::TempTree tree;
    tree.File("a", "alpha").Symlink("link", "a").Fifo("fifo");
    EXPECT_EQ(HashFile(tree.Path("link"), THashKind::Xxh128).Outcome, THashOutcome::NotRegular);
    // Opening a FIFO for reading could block until a writer appears, so a FIFO must be rejected
    // without waiting.
    EXPECT_EQ(HashFile(tree.Path("fifo"), THashKind::Xxh128).Outcome, THashOutcome::NotRegular)
        << "and it did not wait for a writer";
    EXPECT_EQ(HashFile(tree.Path("gone"), THashKind::Xxh128).Outcome, THashOutcome::Unreadable);
    // The file holds 5 bytes while the caller expected 4, so it counts as changed.
    EXPECT_EQ(HashFile(tree.Path("a"), THashKind::Xxh128, 4).Outcome, THashOutcome::Changed)
        << "a size other than the one the walk recorded";
}

TEST(ScanWithHashes, RecordsHashesOutsideArchivesAndMarksAFileRewrittenWhileRead)
{
    test::TempTree tree;
    // 3 MiB + 5 bytes, large enough that the hook below runs before the file has been fully read.
    const std::string big((3 << 20) + 5, 'b');
    tree.File("top/a.txt", "alpha")
        .File("top/sub/big.bin", big)
        .File("top/sub/grows.bin", big)
        .Symlink("top/link", "a.txt");
    // tar pads a one-file archive to 10240 bytes, which appears in the byte total checked at the
    // end.
    ASSERT_EQ(std::system(("cd '" + tree.Path("top") + "' && tar cf pack.tar a.txt").c_str()), 0);
    TFixedVolumeTable volumes({});
    TScanOptions options = HashingOptions(THashKind::Xxh128);
    options.BrowseInside = true;
    // Two roots, a folder and one of its files given on its own, so a.txt is hashed twice.
    TScanJob job({{tree.Path("top"), tree.Path("top/a.txt")}, options, {}}, volumes);
    // Appending after the first block makes grows.bin differ from the size the walk recorded.
    job.AfterFirstHashBlock = [&](const std::string& path) {
        if (path.ends_with("grows.bin")) std::ofstream(path, std::ios::app) << "more";
    };
    job.Run();

    const TOwnedObjects items = job.TakeItems();
    ASSERT_EQ(items.size(), 2u);
    const TFileObject& top = *items[0];
    const std::string alpha = HashBytes("alpha", THashKind::Xxh128);
    EXPECT_EQ(ChildNamed(top, "a.txt")->InfoValue(kHashInfoKey), alpha);
    EXPECT_EQ(items[1]->InfoValue(kHashInfoKey), alpha) << "a file given directly";
    const TFileObject& sub = *ChildNamed(top, "sub");
    EXPECT_EQ(ChildNamed(sub, "big.bin")->InfoValue(kHashInfoKey), HashBytes(big, THashKind::Xxh128));
    const PFileObject grows = ChildNamed(sub, "grows.bin");
    EXPECT_EQ(grows->InfoValue(kHashInfoKey), "");
    EXPECT_EQ(grows->ReadProblem(), TReadProblem::FileChanged);
    ASSERT_EQ(job.Unreadable().size(), 1u);
    EXPECT_EQ(job.Unreadable()[0].Path, tree.Path("top/sub/grows.bin"));
    EXPECT_EQ(job.Statistics().UnreadableCount, 1);
    EXPECT_EQ(ChildNamed(top, "link")->InfoValue(kHashInfoKey), "");

    const PFileObject pack = ChildNamed(top, "pack.tar");
    ASSERT_EQ(pack->Kind, okArchive);
    EXPECT_NE(pack->InfoValue(kHashInfoKey), "") << "the archive itself is a file on the medium";
    ASSERT_EQ(pack->ChildCount(), 1u);
    EXPECT_EQ((*pack->Children)[0]->InfoValue(kHashInfoKey), "") << "its entries are not hashed";
    // 5 + 5 for the two a.txt, the two large files, 10240 for the archive, and 4 for the bytes
    // appended while grows.bin was being read.
    EXPECT_EQ(job.Progress().HashedBytes, 5 + 5 + 2 * static_cast<std::int64_t>(big.size()) + 10240 + 4)
        << "every byte read is counted, the rewritten file's too";
}

TEST(ScanWithHashes, AbortStopsTheHashingAndPauseHoldsIt)
{
    test::TempTree tree;
    // Two 64 MiB sparse files, so the hashing lasts long enough to be stopped midway.
    tree.SparseFile("top/a.bin", std::int64_t{64} << 20).SparseFile("top/b.bin", std::int64_t{64} << 20);
    TFixedVolumeTable volumes({});
    TScanJob job({{tree.Path("top")}, HashingOptions(THashKind::Sha256), {}}, volumes);
    std::atomic<int> blocks{0};
    job.AfterFirstHashBlock = [&](const std::string&) {
        // Pausing first shows that an abort still ends a job that is paused.
        if (++blocks == 1) {
            job.Pause();
            job.Abort();
        }
    };
    job.Run();
    const TOwnedObjects items = job.TakeItems();
    ASSERT_EQ(items.size(), 1u);
    for (PFileObject c : *items[0]->Children)
        EXPECT_EQ(c->InfoValue(kHashInfoKey), "") << c->Name();
    // The hook ran only once after the abort.
    EXPECT_EQ(blocks.load(), 1);
    // Fewer bytes were hashed than one whole file holds.
    EXPECT_LT(job.Progress().HashedBytes, std::int64_t{64} << 20);
}

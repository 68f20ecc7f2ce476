/*
 * Tests writing and reading catalog files with TCatalog. They cover the size and signatures of the
 * written bytes, object-for-object round trips in plain and enciphered form, and header fields.
 * They also check that malformed or damaged bodies are refused with a reason and a byte position,
 * that a failed save leaves the old file alone, and how progress, Info escaping and hostile
 * numbers are handled. Helpers build a sample tree that sets every field, compare two trees field
 * by field, and build headers and records by hand so the parser can be tested without the writer.
 * Each test works in its own temporary directory, which is removed with its contents when the
 * TempDir goes out of scope. Loaded roots are released with FreeRoots, and trees built with
 * NewObject with FreeObjectTree.
 */
#include "core/catalog/Catalog.h"
#include "core/catalog/crypto/CatalogCipher.h"
#include "core/util/FileIo.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dexorin;
namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "dexorin-catalog-XXXXXX").string();
        // mkdtemp fills in the trailing X's in the buffer itself and creates the directory, which
        // is why a writable copy of the pattern is passed.
        m_path = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(m_path); }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

std::string Slurp(const std::string& path)
{
    std::string s;
    // A failed read fails the calling test through EXPECT_TRUE, but the function still returns, so
    // the test goes on.
    EXPECT_TRUE(ReadWholeFile(path, s).ok());
    return s;
}

void Spit(const std::string& path, std::string_view bytes)
{
    // The stream is a temporary, so it is closed and flushed at the end of this statement, before
    // the next line reads the file. Any existing file is truncated.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A small catalog that exercises every field:
//   My Catalog
//   ├── Backup (D:)          disk, label, serial, file system, sizes, bookmark
//   │   ├── Music/           folder with a comment
//   │   │   ├── a.mp3        Info values, one with line breaks
//   │   │   └── b.tar        archive with an entry inside
//   │   │       └── inner    InArchive
//   │   └── caf\xe9\n.txt    a name that is not UTF-8 and has a newline
//   └── Group                empty group
PFileObject SampleTree()
{
    PFileObject root = NewObject("My Catalog", okCatalog, true);
    PFileObject disk = NewObject("/media/backup/", okDisk, true);
    disk->SetPath("/media/backup/");
    disk->SetDisplayName("Backup (D:)");
    disk->SetVolumeLabel("Backup");
    disk->SetSerialNumber("1A2B3C4D");
    disk->SetFileSystem("vfat");
    disk->SetBookmark("mine");
    disk->SetDriveType(2);
    disk->SetDiskSize(1 << 30);
    disk->SetDiskFree(1 << 20);
    disk->Size = 1 << 30;
    disk->Date = 45000.5;
    // The disk gets an Info list with no entries. ExpectSameTree compares Info() values, so this
    // still matches after loading.
    disk->EnsureInfoList();
    AppendChild(root, disk);
    PFileObject music = NewObject("Music", okFolder, true);
    music->SetComment("my music");
    music->Attributes = 0x10;
    AppendChild(disk, music);
    PFileObject mp3 = NewObject("a.mp3", okFile, false);
    mp3->Size = 12345;
    mp3->Attributes = 0x21;
    mp3->Date = 44000.25;
    mp3->SetInfo("001", "Stereo");
    mp3->SetInfo("005", "line one\r\nline two\\end");
    // The key joins a plug-in name and a field name with a \x11 byte, the same key that
    // SamplePlugins gives its Pages field.
    mp3->SetInfo(std::string("x.wdx\x11Pages"), "12");
    AppendChild(music, mp3);
    PFileObject tar = NewObject("b.tar", okArchive, true);
    tar->Size = 2048;
    AppendChild(music, tar);
    PFileObject inner = NewObject("inner", okFile, false);
    inner->InArchive = true;
    inner->Size = 7;
    AppendChild(tar, inner);
    PFileObject odd = NewObject(std::string("caf\xe9\n.txt"), okFile, false);
    odd->Size = 1;
    AppendChild(disk, odd);
    AppendChild(root, NewObject("Group", okGroup, true));
    return root;
}

void ExpectSameTree(const TFileObject& a, const TFileObject& b, const std::string& where = "root")
{
    SCOPED_TRACE(where);
    EXPECT_EQ(a.Name(), b.Name());
    EXPECT_EQ(a.Kind, b.Kind);
    EXPECT_EQ(a.Size, b.Size);
    EXPECT_EQ(a.Attributes, b.Attributes);
    EXPECT_EQ(a.Date, b.Date);
    EXPECT_EQ(a.InArchive, b.InArchive);
    EXPECT_EQ(a.Path(), b.Path());
    EXPECT_EQ(a.DisplayName(), b.DisplayName());
    EXPECT_EQ(a.VolumeLabel(), b.VolumeLabel());
    EXPECT_EQ(a.SerialNumber(), b.SerialNumber());
    EXPECT_EQ(a.FileSystem(), b.FileSystem());
    EXPECT_EQ(a.Bookmark(), b.Bookmark());
    EXPECT_EQ(a.Comment(), b.Comment());
    EXPECT_EQ(a.DriveType(), b.DriveType());
    EXPECT_EQ(a.DiskSize(), b.DiskSize());
    EXPECT_EQ(a.DiskFree(), b.DiskFree());
    EXPECT_EQ(a.Info(), b.Info());
    // ASSERT returns only from this helper. That stops the loop below from indexing past the
    // shorter child list.
    ASSERT_EQ(a.Children == nullptr, b.Children == nullptr);
    ASSERT_EQ(a.ChildCount(), b.ChildCount());
    for (std::size_t i = 0; i < a.ChildCount(); ++i) {
        // Checks that each loaded child points back to its own parent, not just that its fields
        // match.
        EXPECT_EQ((*b.Children)[i]->Parent, &b);
        ExpectSameTree(*(*a.Children)[i], *(*b.Children)[i],
                       where + "/" + std::string((*a.Children)[i]->Name()));
    }
}

std::vector<TPluginEntry> SamplePlugins()
{
    TPluginEntry plugin{"x.wdx", "", 255, 0, {}};
    plugin.Fields.push_back({"Pages", std::string("x.wdx\x11Pages"), 1, 0, {}});
    plugin.Fields.push_back({"Title", std::string("x.wdx\x11Title"), 8, 1, {}});
    // The second plug-in has no fields, so an empty field list is round-tripped too.
    return {plugin, TPluginEntry{"empty.wdx", "", 255, 0, {}}};
}

// Members are built in declaration order. The destructor frees only the sample tree, so each test
// that saves it needs no cleanup of its own.
struct Saved {
    TCatalog catalog;
    PFileObject root = SampleTree();
    ~Saved() { FreeObjectTree(root); }
};

} // namespace

TEST(CatalogFile, NewCatalogWithOnlyItsRootIs750Bytes)
{
    TempDir dir;
    TCatalog c;
    c.New();
    PFileObject root = NewObject("My Catalog", okCatalog, true);
    // The header takes 653 bytes and "zkcnt!" starts right after it. The root alone brings the
    // file to 750 bytes.
    ASSERT_TRUE(c.SaveToFile(dir / "new.zkc", *root, 1).ok());
    FreeObjectTree(root);
    const std::string bytes = Slurp(dir / "new.zkc");
    EXPECT_EQ(bytes.size(), 750u);
    EXPECT_EQ(bytes.substr(0, 5), "\x04zkc!");
    EXPECT_EQ(bytes.substr(653, 6), "zkcnt!");
    // A successful save records the target name in FileName.
    EXPECT_EQ(c.FileName, dir / "new.zkc");
}

TEST(CatalogFile, RoundTripsObjectForObjectPlainAndEncrypted)
{
    for (const char* name : {"c.zkc", "c.zke"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        Saved s;
        s.catalog.Author = "Ann";
        s.catalog.Created = 45123.75;
        s.catalog.PluginList = SamplePlugins();
        ASSERT_TRUE(s.catalog.SaveToFile(dir / name, *s.root, 5).ok());
        // The extension chosen for the save sets Encrypted: ".zke" gives true, ".zkc" gives false.
        EXPECT_EQ(s.catalog.Encrypted, std::string(name) == "c.zke");

        TCatalog loaded;
        const Status st = loaded.LoadFromFile(dir / name);
        ASSERT_TRUE(st.ok()) << st.message();
        ASSERT_EQ(loaded.Objects.size(), 1u);
        ExpectSameTree(*s.root, *loaded.Objects[0]);
        EXPECT_EQ(loaded.PluginList, SamplePlugins());
        EXPECT_EQ(loaded.Author, "Ann");
        EXPECT_EQ(loaded.Created, 45123.75);
        // The total size is 12345 + 2048 + 7 + 1 = 14401: the sizes of a.mp3, b.tar, inner and the
        // odd-named file. The disk's own Size is not counted.
        EXPECT_EQ(loaded.Stats, (TCatalogStats{12345 + 2048 + 7 + 1, 4, 1, 1}));
        // Saving what was loaded gives the same bytes again.
        ASSERT_TRUE(loaded.SaveToFile(dir / (std::string("again") + (name + 1)), *loaded.Objects[0], 5).ok());
        // name + 1 drops the leading 'c', giving "again.zkc" or "again.zke". The extension and so
        // the encryption stay the same, which is why the bytes can match exactly.
        EXPECT_EQ(Slurp(dir / name), Slurp(dir / (std::string("again") + (name + 1))));
        loaded.FreeRoots();
    }
}

TEST(CatalogFile, EncryptedBodyIsUnreadableAndHeaderStaysPlain)
{
    TempDir dir;
    Saved s;
    s.catalog.Created = 45000;
    ASSERT_TRUE(s.catalog.SaveToFile(dir / "c.zke", *s.root, 5).ok());
    ASSERT_TRUE(s.catalog.SaveToFile(dir / "c.zkc", *s.root, 5).ok());
    const std::string enc = Slurp(dir / "c.zke");
    const std::string plain = Slurp(dir / "c.zkc");
    ASSERT_EQ(enc.size(), plain.size());
    EXPECT_EQ(enc.substr(0, 5), "\x04zke!");
    // After the 5-byte signature, the rest of the 653-byte header is the same in both files. Only
    // the body is enciphered, so neither the "zkcnt!" marker nor a name can be found in it.
    EXPECT_EQ(enc.substr(5, 648), plain.substr(5, 648));
    EXPECT_EQ(enc.find("zkcnt!"), std::string::npos);
    EXPECT_EQ(enc.find("Music"), std::string::npos);

    // A plain signature on an enciphered body does not parse.
    std::string forged = enc;
    // Under a plain signature the body is parsed as it stands, and enciphered bytes do not parse.
    forged.replace(0, 5, "\x04zkc!");
    Spit(dir / "forged.zkc", forged);
    TCatalog c;
    EXPECT_FALSE(c.LoadFromFile(dir / "forged.zkc").ok());
    c.FreeRoots();
    // Any other signature is read as enciphered (see ForeignSignaturesAreReadAsEnciphered).
    std::string other = enc;
    other.replace(0, 5, "\x04????");
    Spit(dir / "other.zkc", other);
    TCatalog d;
    ASSERT_TRUE(d.LoadFromFile(dir / "other.zkc").ok());
    ExpectSameTree(*s.root, *d.Root());
    d.FreeRoots();
}

TEST(CatalogFile, ExtensionCaseDecidesEncryptionExactly)
{
    TempDir dir;
    Saved s;
    // Only a lower-case ".zke" selects encryption, so "upper.ZKE" is written plain.
    ASSERT_TRUE(s.catalog.SaveToFile(dir / "upper.ZKE", *s.root, 5).ok());
    EXPECT_FALSE(s.catalog.Encrypted);
    EXPECT_EQ(Slurp(dir / "upper.ZKE").substr(0, 5), "\x04zkc!");
    ASSERT_TRUE(s.catalog.SaveToFile(dir / "a.zke", *s.root, 5).ok());
    // A plain save that follows an enciphered one is plain again: Encrypted does not carry over
    // from the earlier save.
    ASSERT_TRUE(s.catalog.SaveToFile(dir / "b.zkc", *s.root, 5).ok());
    EXPECT_EQ(Slurp(dir / "b.zkc").substr(0, 5), "\x04zkc!");
}

TEST(CatalogFile, HeaderFieldsProtectionAndDefaults)
{
    TempDir dir;
    Saved s;
    s.catalog.Author = std::string(300, 'a');
    s.catalog.Created = 0;
    s.catalog.Protected = true;
    s.catalog.Password = "Secret";
    ASSERT_TRUE(s.catalog.SaveToFile(dir / "p.zkc", *s.root, 5).ok());
    TCatalog c;
    ASSERT_TRUE(c.LoadFromFile(dir / "p.zkc").ok());
    // The author is cut to 255 characters when saved.
    EXPECT_EQ(c.Author, std::string(255, 'a'));
    // A Created of 0 is replaced with the time of saving, so the loaded value is some positive
    // time well above 0.
    EXPECT_GT(c.Created, 40000.0); // the moment of saving
    EXPECT_TRUE(c.Protected);
    EXPECT_TRUE(c.PasswordMatches("Secret"));
    // Passwords are compared with case counting.
    EXPECT_FALSE(c.PasswordMatches("secret"));
    c.FreeRoots();

    // Only a Protected byte of 1 means protected; the password field is then ignored.
    std::string bytes = Slurp(dir / "p.zkc");
    // The test's own comment above takes byte 269 as the Protected flag. Setting it to 2 must read
    // as not protected, with no password.
    bytes[269] = 2;
    Spit(dir / "two.zkc", bytes);
    TCatalog d;
    ASSERT_TRUE(d.LoadFromFile(dir / "two.zkc").ok());
    EXPECT_FALSE(d.Protected);
    EXPECT_TRUE(d.Password.empty());
    d.FreeRoots();
}

namespace {
// Builds a body by hand: "zkcnt!" then records given as (name, kind, level).
std::string Record(std::string_view name, TObjectKind kind, std::int32_t level, std::int32_t nameLength = -2)
{
    std::string r;
    // Goes through uint32 so negative values are written as their two's-complement bytes: -5
    // becomes FB FF FF FF.
    auto le32 = [&](std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            r += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    };
    // The default of -2 means "use the real name length". The malformed cases pass other lengths
    // to lie about it.
    le32(nameLength == -2 ? static_cast<std::int32_t>(name.size()) : nameLength);
    // Eight zero words follow the length. InfoLinesSplitAtAnyBreak writes an Info length into the
    // last of them, at record offset 32.
    for (int i = 0; i < 8; ++i)
        le32(0);
    le32(level);
    r.append(name);
    // The record ends with a 41-byte fixed block. The kind goes at offset 18 of that block, and
    // RecordWith puts the size at offset 0 and the date at offset 10.
    std::string fixed(41, '\0');
    fixed[18] = static_cast<char>(kind);
    r += fixed;
    return r;
}

std::string Header()
{
    // A 653-byte header that is all zeros except the plain signature at the front.
    std::string h(653, '\0');
    h.replace(0, 5, "\x04zkc!");
    return h;
}
} // namespace

TEST(CatalogFile, MalformedFilesFailWithAReason)
{
    TPluginEntry field{"F", "k", 8, 0, {}};
    std::string fieldFirst(517, '\0');
    fieldFirst[512] = 8;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"short header", Header().substr(0, 600)},
        {"no plug-in list end", Header() + "zkcn"},
        {"field before plug-in", Header() + fieldFirst + "zkcnt!"},
        {"truncated record", Header() + "zkcnt!" + Record("root", okCatalog, 0).substr(0, 50)},
        {"negative length", Header() + "zkcnt!" + Record("root", okCatalog, 0, -5)},
        {"huge length", Header() + "zkcnt!" + Record("root", okCatalog, 0, 0x7fffffff)},
        {"level beyond the stack",
         Header() + "zkcnt!" + Record("root", okCatalog, 0) + Record("x", okFolder, 2)},
        {"second root", Header() + "zkcnt!" + Record("root", okCatalog, 0) + Record("x", okFolder, 0)},
        {"child of a file root", Header() + "zkcnt!" + Record("f", okFile, 0) + Record("x", okFile, 1)},
    };
    TempDir dir;
    // Besides failing with a non-empty reason, a failed load must leave FileName as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Spit(dir / "bad.zkc", c.bytes);
        TCatalog cat;
        cat.FileName = "previous";
        const Status s = cat.LoadFromFile(dir / "bad.zkc");
        EXPECT_FALSE(s.ok());
        EXPECT_FALSE(s.message().empty());
        EXPECT_EQ(cat.FileName, "previous");
        cat.FreeRoots();
    }
    TCatalog missing;
    // A file that does not exist is refused too.
    EXPECT_FALSE(missing.LoadFromFile(dir / "nope.zkc").ok());
}

TEST(CatalogFile, ARecordStepsBackToAnyContainerOfItsBranch)
{
    // root; A(1); B(2) under A; C(1); D(2) goes under C, E(1) back under the root.
    const std::string body = Record("root", okCatalog, 0) + Record("A", okFolder, 1) +
                             Record("B", okFolder, 2) + Record("C", okFolder, 1) + Record("D", okFile, 2) +
                             Record("E", okFile, 1);
    TCatalog c;
    // Levels work as a stack of open containers. D at level 2 goes under C, the latest container
    // at level 1. E at level 1 goes back to the root. So the root has A, C and E.
    ASSERT_TRUE(c.LoadFromMemory(Header() + "zkcnt!" + body, "levels").ok());
    PFileObject root = c.Root();
    ASSERT_EQ(root->ChildCount(), 3u);
    EXPECT_EQ((*root->Children)[0]->ChildCount(), 1u);
    PFileObject folderC = (*root->Children)[1];
    ASSERT_EQ(folderC->Name(), "C");
    ASSERT_EQ(folderC->ChildCount(), 1u);
    EXPECT_EQ((*folderC->Children)[0]->Name(), "D");
    EXPECT_EQ((*root->Children)[2]->Name(), "E");
    // The total size is 0 because the hand-built records carry no sizes.
    EXPECT_EQ(c.Stats, (TCatalogStats{0, 2, 3, 0}));
    c.FreeRoots();
}

TEST(CatalogFile, DamagedStructuresAreRefusedWithTheRecordsPosition)
{
    // Each case: the records after the plug-in list; the last one is the damaged one.
    auto kind = [](int value) { return static_cast<TObjectKind>(value); };
    const std::string root = Record("root", okCatalog, 0);
    struct Case {
        const char* what;
        std::vector<std::string> records;
    } cases[] = {
        {"kind 0", {root, Record("x", kind(0), 1)}},
        {"kind 7", {root, Record("x", kind(7), 1)}},
        {"kind 38", {root, Record("x", kind(38), 1)}},
        {"kind 100", {root, Record("x", kind(100), 1)}},
        {"a root of kind 255", {Record("root", kind(255), 0)}},
        {"a level that jumps back past a file to a stale folder",
         {root, Record("A", okFolder, 1), Record("B", okFolder, 2), Record("C", okFile, 1),
          Record("D", okFile, 3)}},
        {"a level that jumps back past a folder to a stale folder",
         {root, Record("A", okFolder, 1), Record("B", okFolder, 2), Record("C", okFolder, 1),
          Record("D", okFile, 3)}},
        {"a level below a file", {root, Record("f", okFile, 1), Record("x", okFile, 2)}},
        {"a first record at level 1", {Record("root", okCatalog, 1)}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = Header() + "zkcnt!";
        for (std::size_t i = 0; i + 1 < c.records.size(); ++i)
            bytes += c.records[i];
        // The position is the offset of the damaged record from the start of the file. For "kind
        // 0" that is 653 (header) + 6 ("zkcnt!") + 85 (root record: 4 + 32 + 4 + 4 + 41) = byte
        // 744.
        const std::string position = "byte " + std::to_string(bytes.size());
        bytes += c.records.back();
        TCatalog fromMemory;
        const Status s = fromMemory.LoadFromMemory(bytes, "damaged");
        EXPECT_FALSE(s.ok());
        EXPECT_NE(s.message().find("damaged catalog"), std::string::npos) << s.message();
        EXPECT_NE(s.message().find(position), std::string::npos) << s.message();
        // Every record before the damaged one was read into the tree, and is freed with it.
        EXPECT_EQ(fromMemory.Objects.empty() ? 0u : CountObjects(*fromMemory.Root()), c.records.size() - 1);
        fromMemory.FreeRoots();
        Spit(dir / "damaged.zkc", bytes);
        TCatalog fromFile;
        // Loading the same bytes from a file must give the same message, so the position counts
        // from the start of the file in both cases.
        EXPECT_EQ(fromFile.LoadFromFile(dir / "damaged.zkc").message(), s.message());
        fromFile.FreeRoots();
    }
}

TEST(CatalogFile, EmptyInfoListIsStoredAsNone)
{
    TempDir dir;
    TCatalog c;
    PFileObject root = NewObject("r", okCatalog, true);
    root->EnsureInfoList();
    ASSERT_TRUE(c.SaveToFile(dir / "e.zkc", *root, 1).ok());
    FreeObjectTree(root);
    TCatalog d;
    ASSERT_TRUE(d.LoadFromFile(dir / "e.zkc").ok());
    // An Info list with no entries does not come back as a list.
    EXPECT_FALSE(d.Root()->HasInfoList());
    d.FreeRoots();
}

TEST(CatalogFile, InfoLinesSplitAtAnyBreak)
{
    std::string body = Record("root", okCatalog, 0);
    const std::string info = "001=a\r002=b\n003=c\r\n";
    // The body starts with the root record, so offset 32 is its Info length word. The length fits
    // in its low byte, and the Info text is appended right after the fixed block.
    body.replace(32, 4, std::string{static_cast<char>(info.size()), 0, 0, 0});
    body += info;
    TempDir dir;
    Spit(dir / "i.zkc", Header() + "zkcnt!" + body);
    TCatalog c;
    ASSERT_TRUE(c.LoadFromFile(dir / "i.zkc").ok());
    // Breaks split lines whether they are \r, \n or \r\n. The trailing \r\n adds no empty entry.
    EXPECT_EQ(c.Root()->Info(), (TInfoList{{"001", "a"}, {"002", "b"}, {"003", "c"}}));
    c.FreeRoots();
}

TEST(CatalogFile, FailedSaveLeavesTheOldFileByteIdentical)
{
    TempDir dir;
    Saved s;
    ASSERT_TRUE(s.catalog.SaveToFile(dir / "keep.zkc", *s.root, 5).ok());
    const std::string before = Slurp(dir / "keep.zkc");

    // A big tree saved under a file-size limit fails half-way through writing.
    PFileObject big = NewObject("big", okCatalog, true);
    for (int i = 0; i < 20000; ++i)
        AppendChild(big, NewObject("file-" + std::to_string(i), okFile, false));
    // SIGXFSZ is ignored, so going past the size limit makes the write fail with an error instead
    // of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    // 20000 records of at least 85 bytes each go well past 64 KiB, so each save fails part of the
    // way through.
    limited.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &limited);
    for (const char* ext : {".zkc", ".zke"}) {
        TCatalog c;
        c.FileName = "unchanged";
        const std::string target = dir / (std::string("keep") + ext);
        // The .zke target is first given the same old bytes, so both targets can be compared with
        // one copy of the old file.
        if (std::string(ext) == ".zke") Spit(target, before);
        const Status st = c.SaveToFile(target, *big, 1);
        EXPECT_FALSE(st.ok()) << ext;
        EXPECT_EQ(c.FileName, "unchanged");
        EXPECT_EQ(Slurp(target), before) << ext;
    }
    // The limit is restored before anything else is written.
    setrlimit(RLIMIT_FSIZE, &old);
    FreeObjectTree(big);
    // No temporary file is left behind.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
        ++files;
    // Only keep.zkc and keep.zke may remain.
    EXPECT_EQ(files, 2u);
}

TEST(CatalogFile, TmpTargetDoesNotCollideWithItsTemporaryFile)
{
    TempDir dir;
    Saved s;
    Spit(dir / "other.tmp", "user data");
    ASSERT_TRUE(s.catalog.SaveToFile(dir / "cat.tmp", *s.root, 5).ok());
    ASSERT_TRUE(s.catalog.SaveToFile(dir / "other.zkc", *s.root, 5).ok());
    // Saving other.zkc must not touch other.tmp, and a target that itself ends in .tmp must still
    // save and load.
    EXPECT_EQ(Slurp(dir / "other.tmp"), "user data");
    TCatalog c;
    EXPECT_TRUE(c.LoadFromFile(dir / "cat.tmp").ok());
    c.FreeRoots();
}

TEST(CatalogFile, ProgressStagesInOrder)
{
    TempDir dir;
    Saved s;
    std::vector<int> stages;
    s.catalog.OnProgress = [&](TProgressStage st) { stages.push_back(st); };
    std::vector<int> percents;
    s.catalog.OnProgressPercent = [&](int p) { percents.push_back(p); };
    ASSERT_TRUE(s.catalog.SaveToFile(dir / "s.zke", *s.root, 5).ok());
    // The stages are compared as plain ints, in the order the callbacks fire.
    EXPECT_EQ(stages, (std::vector<int>{7, 8, 9, 10, 11}));
    EXPECT_EQ(percents.back(), 100);
    stages.clear();
    TCatalog c;
    c.OnProgress = [&](TProgressStage st) { stages.push_back(st); };
    ASSERT_TRUE(c.LoadFromFile(dir / "s.zke").ok());
    EXPECT_EQ(stages, (std::vector<int>{0, 2, 3, 4, 5, 6}));
    c.FreeRoots();
}

TEST(CatalogFile, InfoEscapeIsReversible)
{
    for (const std::string& v :
         std::vector<std::string>{"plain", "a\r\nb", "\\r literal", "\x01starts", "tail\\"}) {
        const std::string stored = EscapeInfoValue(v);
        // The escaped text has no CR or LF, so each value stays on one Info line. Backslashes, a
        // leading \x01 and a trailing backslash all come back exactly.
        EXPECT_EQ(stored.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(UnescapeInfoValue(stored), v);
    }
    EXPECT_EQ(EscapeInfoValue("plain"), "plain");
}

TEST(CatalogFile, ProtectionRefusesPasswordsTheHeaderCannotHold)
{
    TCatalog c;
    EXPECT_FALSE(c.SetProtection(true, "").ok());
    // 190 characters is refused and 189 accepted, so 189 is the longest password the header can
    // hold. Empty passwords and any line break are refused as well.
    EXPECT_FALSE(c.SetProtection(true, std::string(190, 'x')).ok());
    EXPECT_FALSE(c.SetProtection(true, "two\nlines").ok());
    EXPECT_FALSE(c.SetProtection(true, "cr\r").ok());
    // Refused calls leave the catalog unprotected.
    EXPECT_FALSE(c.Protected);
    ASSERT_TRUE(c.SetProtection(true, std::string(189, 'x')).ok());
    EXPECT_TRUE(c.Protected);
    ASSERT_TRUE(c.SetProtection(false, "").ok());
    // Turning protection off also clears the password.
    EXPECT_TRUE(c.Password.empty());
}

namespace {
// A record whose fixed block carries size and date, for the hostile-value cases.
std::string RecordWith(std::string_view name, TObjectKind kind, std::int32_t level, std::int64_t size,
                       double date)
{
    std::string r = Record(name, kind, level);
    const std::size_t fixed = r.size() - 41;
    std::memcpy(r.data() + fixed, &size, sizeof size);
    std::memcpy(r.data() + fixed + 10, &date, sizeof date);
    return r;
}
} // namespace

TEST(CatalogFile, ForeignSignaturesAreReadAsEnciphered)
{
    TempDir dir;
    Saved s;
    ASSERT_TRUE(s.catalog.SaveToFile(dir / "c.zke", *s.root, 5).ok());
    const std::string enciphered = Slurp(dir / "c.zke");
    const std::string plainBody = Header() + "zkcnt!" + Record("root", okCatalog, 0);
    struct Case {
        const char* what;
        std::string head;
    } cases[] = {
        {"encrypted signature", "\x04zke!"},
        {"zeros", std::string(5, '\0')},
        {"another signature", "\x04zkx!"},
        {"text", "hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = enciphered;
        // Whatever the signature, when it is not the plain one the body is deciphered. The load
        // must then succeed and set Encrypted.
        bytes.replace(0, 5, c.head);
        Spit(dir / "c.zkc", bytes);
        TCatalog cat;
        ASSERT_TRUE(cat.LoadFromFile(dir / "c.zkc").ok());
        EXPECT_TRUE(cat.Encrypted);
        ExpectSameTree(*s.root, *cat.Root());
        cat.FreeRoots();

        // A plain body under such a signature is deciphered to bytes that do not parse.
        bytes = plainBody;
        bytes.replace(0, 5, c.head);
        Spit(dir / "c.zkc", bytes);
        // Deciphering a plain body turns it into bytes that do not parse. Memory and file loads
        // must report the same message.
        const Status plain = cat.LoadFromFile(dir / "c.zkc");
        EXPECT_FALSE(plain.ok());
        EXPECT_NE(plain.message().find("damaged catalog"), std::string::npos) << plain.message();
        EXPECT_EQ(cat.LoadFromMemory(bytes, "m").message(), plain.message());
        cat.FreeRoots();
    }
}

TEST(CatalogFile, LargeFileThatIsNoCatalogFailsAtItsFirstBytes)
{
    // 1 GiB of zeros without any data blocks: its header has no plain signature, so the body is
    // deciphered, and it is deciphered and parsed as it is read: the first record that does not
    // parse ends the load long before the file would be read whole.
    TempDir dir;
    const std::string path = dir / "zeros.zkc";
    Spit(path, "");
    // truncate makes a sparse file of zeros without writing a gigabyte. Where that cannot be done,
    // the test is skipped.
    if (::truncate(path.c_str(), std::int64_t{1} << 30) != 0)
        GTEST_SKIP() << "cannot make a sparse file here";
    TCatalog cat;
    const auto start = std::chrono::steady_clock::now();
    const Status s = cat.LoadFromFile(path);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.message().find("damaged catalog"), std::string::npos) << s.message();
    EXPECT_LT(elapsed, std::chrono::seconds(5)); // reading and deciphering it whole takes far longer
    cat.FreeRoots();
}

TEST(CatalogFile, FifoIsRefusedWithoutWaitingForAWriter)
{
    TempDir dir;
    const std::string path = dir / "fifo.zkc";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    auto load = std::async(std::launch::async, [&] {
        TCatalog cat;
        return cat.LoadFromFile(path);
    });
    // std::async's future waits in its destructor for the task to end. A load stuck in open()
    // would therefore hang the test, so a writer is opened to release it first.
    if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the blocked open return so the test can end.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        FAIL() << "loading a FIFO waits for a writer";
    }
    const Status s = load.get();
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.message().find("not a regular file"), std::string::npos) << s.message();
}

TEST(CatalogFile, HostileDatesAreReadAsEmptyAndSizeTotalsSaturate)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    std::string header = Header();
    // Offset 261 holds Created, so a NaN there must load as 0.
    std::memcpy(header.data() + 261, &nan, sizeof nan);
    const std::string bytes =
        header + "zkcnt!" + Record("root", okCatalog, 0) + RecordWith("kept", okFile, 1, 1, 45000.25) +
        RecordWith("far", okFile, 1, huge, 1e300) + RecordWith("nan", okFile, 1, huge, nan) +
        RecordWith("inf", okFile, 1, 0, -inf) + RecordWith("year 10000", okFile, 1, 0, 2958466.0) +
        RecordWith("year 99", okFile, 1, 0, -657435.0);
    TCatalog cat;
    ASSERT_TRUE(cat.LoadFromMemory(bytes, "hostile").ok());
    EXPECT_EQ(cat.Created, 0.0);
    const TObjectList& files = *cat.Root()->Children;
    ASSERT_EQ(files.size(), 6u);
    EXPECT_EQ(files[0]->Date, 45000.25);
    for (std::size_t i = 1; i < files.size(); ++i)
        EXPECT_EQ(files[i]->Date, 0.0) << files[i]->Name();
    // The true sum 1 + 2 * max stops at int64 max instead of overflowing.
    EXPECT_EQ(cat.Stats.TotalSize, huge);
    // Taking the huge files away again stays defined, too.
    AccumulateStats(cat.Stats, *files[1], -1);
    AccumulateStats(cat.Stats, *files[2], -1);
    AccumulateStats(cat.Stats, *files[2], -1);
    // Starting from max, taking away "far" gives 0. Taking away "nan" gives -max, and taking it
    // away again stops at int64 min.
    EXPECT_EQ(cat.Stats.TotalSize, std::numeric_limits<std::int64_t>::min());
    cat.FreeRoots();
}

TEST(CatalogFile, LoadTellsWhetherTheFileWasEncrypted)
{
    TempDir dir;
    Saved s;
    for (const char* ext : {".zke", ".zkc"}) {
        ASSERT_TRUE(s.catalog.SaveToFile(dir / (std::string("c") + ext), *s.root, 5).ok());
        TCatalog c;
        // Encrypted is set to the opposite value first, so the check shows that loading overwrites
        // it.
        c.Encrypted = std::string(ext) == ".zkc";
        ASSERT_TRUE(c.LoadFromFile(dir / (std::string("c") + ext)).ok());
        EXPECT_EQ(c.Encrypted, std::string(ext) == ".zke");
        c.FreeRoots();
    }
}

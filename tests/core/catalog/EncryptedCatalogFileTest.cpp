// Password-encrypted catalog files (".zkp"): round trips, the password and key a catalog keeps,
// and files that must be refused rather than loaded as garbage. Keys are made at the cheapest
// costs, except where the default costs themselves are checked.
#include "core/catalog/Catalog.h"
#include "core/util/AtomicFile.h"
#include "core/util/FileIo.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace dexorin;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kHeader = 653;
constexpr std::size_t kChunk = 65536;
constexpr std::size_t kSealedChunk = kChunk + 17;

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "dexorin-zkp-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(m_path); }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

std::string Slurp(const std::string& path)
{
    std::string s;
    EXPECT_TRUE(ReadWholeFile(path, s).ok());
    return s;
}

void Spit(const std::string& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::uint64_t U64At(const std::string& bytes, std::size_t offset)
{
    std::uint64_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 8);
    return v;
}

// My Catalog
// └── Sicherung (Ü:)        disk
//     └── Müsik/            folder with a comment
//         ├── 日本語.flac    file with information values and a comment
//         └── Ära.tar       archive
//             └── Lied.mp3  entry inside it
// The comment of 日本語.flac is padded to make the whole plain file commentBytes longer.
struct Sample {
    TCatalog catalog;
    PFileObject root = nullptr;
    explicit Sample(std::size_t padding = 0)
    {
        catalog.NewKeyCosts = CheapestKeyCosts();
        catalog.Author = "Zoë Ångström";
        catalog.Created = 45123.5;
        root = NewObject("My Catalog", okCatalog, true);
        PFileObject disk = NewObject("/media/sicherung/", okDisk, true);
        disk->SetDisplayName("Sicherung (Ü:)");
        disk->SetVolumeLabel("Sicherung");
        AppendChild(root, disk);
        PFileObject folder = NewObject("Müsik", okFolder, true);
        folder->SetComment("Kommentar über Lieder");
        AppendChild(disk, folder);
        PFileObject flac = NewObject("日本語.flac", okFile, false);
        flac->Size = 31337;
        flac->SetInfo("001", "Stéreo");
        flac->SetComment("Geheimnis" + std::string(padding, '.'));
        AppendChild(folder, flac);
        PFileObject tar = NewObject("Ära.tar", okArchive, true);
        tar->Size = 4096;
        AppendChild(folder, tar);
        PFileObject entry = NewObject("Lied.mp3", okFile, false);
        entry->InArchive = true;
        entry->Size = 99;
        AppendChild(tar, entry);
    }
    ~Sample() { FreeObjectTree(root); }
    Status Save(const std::string& path, std::string_view password = {})
    {
        if (!password.empty()) catalog.SetFilePassword(TSecret::Copy(password));
        return catalog.SaveToFile(path, *root, 5);
    }
};

// The texts of the sample that must never show in a ".zkp" file.
const char* const kClearTexts[] = {"My Catalog", "Sicherung", "Müsik",  "Kommentar", "日本語", "Ära.tar",
                                   "Lied",       "Geheimnis", "Stéreo", "Zoë",       "zkcnt!", "zkc!"};

// Loads path with password (none when empty) into a fresh catalog.
Status LoadWith(TCatalog& c, const std::string& path, std::string_view password)
{
    if (!password.empty()) c.SetFilePassword(TSecret::Copy(password));
    return c.LoadFromFile(path);
}

} // namespace

TEST(EncryptedCatalogFile, RoundTripsWholeCatalogAtChunkBoundaries)
{
    // The plain file's size decides how the last chunk comes out: one short chunk, two full
    // chunks and an empty last one, two full chunks and one byte; and a file of many chunks,
    // which is read, opened and parsed a batch of them at a time.
    std::size_t plainSize = 0;
    {
        TempDir dir;
        Sample probe;
        ASSERT_TRUE(probe.Save(dir / "probe.zkc").ok());
        plainSize = Slurp(dir / "probe.zkc").size();
    }
    for (const std::size_t wanted : {plainSize, 2 * kChunk, 2 * kChunk + 1, 40 * kChunk + 3}) {
        SCOPED_TRACE(wanted);
        TempDir dir;
        Sample s(wanted - plainSize);
        ASSERT_TRUE(s.catalog.SetProtection(true, "nur lesen").ok());
        ASSERT_TRUE(s.Save(dir / "c.zkc").ok());
        ASSERT_TRUE(s.Save(dir / "c.zkp", "pässwörd").ok());
        EXPECT_EQ(s.catalog.Kind, TCatalogKind::PasswordEncrypted);
        const std::string plain = Slurp(dir / "c.zkc");
        const std::string sealed = Slurp(dir / "c.zkp");
        ASSERT_EQ(plain.size(), wanted);
        const std::size_t chunks = wanted / kChunk + 1;
        EXPECT_EQ(sealed.size(), kHeader + wanted + 17 * chunks);
        EXPECT_EQ(sealed.substr(0, 5), "\x04zkp!");

        for (const bool fromMemory : {false, true}) {
            SCOPED_TRACE(fromMemory ? "from memory" : "from file");
            TCatalog loaded;
            loaded.SetFilePassword(TSecret::Copy("pässwörd"));
            const Status st = fromMemory ? loaded.LoadFromMemory(sealed, dir / "c.zkp")
                                         : loaded.LoadFromFile(dir / "c.zkp");
            ASSERT_TRUE(st.ok()) << st.message();
            EXPECT_EQ(loaded.Kind, TCatalogKind::PasswordEncrypted);
            EXPECT_FALSE(loaded.Encrypted);
            EXPECT_EQ(loaded.Author, "Zoë Ångström");
            EXPECT_EQ(loaded.Created, 45123.5);
            EXPECT_TRUE(loaded.Protected);
            EXPECT_TRUE(loaded.PasswordMatches("nur lesen"));
            // Every field of every object came back: saved plain, it is the same file.
            ASSERT_TRUE(loaded.SaveToFile(dir / "again.zkc", *loaded.Root(), 5).ok());
            EXPECT_EQ(Slurp(dir / "again.zkc"), plain);
        }
    }
}

TEST(EncryptedCatalogFile, ShowsNoTextOfTheCatalogAndOldReadersFailToParseIt)
{
    TempDir dir;
    Sample s;
    ASSERT_TRUE(s.Save(dir / "c.zkp", "pässwörd").ok());
    const std::string sealed = Slurp(dir / "c.zkp");
    for (const char* text : kClearTexts)
        EXPECT_EQ(sealed.find(text), std::string::npos) << text;
    // Where a plain header keeps author, date and protection there are only zero bytes.
    EXPECT_EQ(sealed.substr(5, 521), std::string(521, '\0'));

    // A reader that deciphers every signature but the plain one, or takes the body for plain,
    // finds no catalog in it.
    for (const char* signature : {"\x04zke!", "\x04zkc!"}) {
        SCOPED_TRACE(signature + 1);
        std::string forged = sealed;
        forged.replace(0, 5, signature);
        Spit(dir / "forged", forged);
        TCatalog c;
        EXPECT_FALSE(c.LoadFromFile(dir / "forged").ok());
        c.FreeRoots();
    }
}

TEST(EncryptedCatalogFile, DefaultKeyCostsAreWhatIsWritten)
{
    TempDir dir;
    Sample s;
    s.catalog.NewKeyCosts = TCatalog().NewKeyCosts;
    ASSERT_EQ(s.catalog.NewKeyCosts, DefaultKeyCosts());
    ASSERT_TRUE(s.Save(dir / "c.zkp", "pässwörd").ok());
    const std::string sealed = Slurp(dir / "c.zkp");
    EXPECT_EQ(sealed[526], 1); // layout version
    EXPECT_EQ(sealed[527], 2); // Argon2id 1.3
    EXPECT_EQ(U64At(sealed, 528), 3u);
    EXPECT_EQ(U64At(sealed, 536), std::uint64_t{256} << 20);
}

TEST(EncryptedCatalogFile, WithoutPasswordLoadAndSaveSaySoAndWriteNothing)
{
    TempDir dir;
    Sample s;
    ASSERT_TRUE(s.Save(dir / "c.zkp", "pässwörd").ok());
    const std::string before = Slurp(dir / "c.zkp");

    TCatalog c;
    const Status load = c.LoadFromFile(dir / "c.zkp");
    EXPECT_EQ(load.code(), StatusCode::NeedsPassword);
    EXPECT_EQ(load.message(), kNeedsPasswordMessage);
    EXPECT_TRUE(c.Objects.empty());

    Sample fresh;
    for (const char* name : {"c.zkp", "new.zkp"}) {
        const Status save = fresh.Save(dir / name);
        EXPECT_EQ(save.code(), StatusCode::NeedsPassword) << name;
    }
    EXPECT_EQ(Slurp(dir / "c.zkp"), before);
    EXPECT_FALSE(fs::exists(dir / "new.zkp"));
}

TEST(EncryptedCatalogFile, KeepsTheKeyNotThePasswordAndChangesItOnSaveAs)
{
    TempDir dir;
    Sample s;
    ASSERT_TRUE(s.Save(dir / "a.zkp", "alt").ok());
    EXPECT_TRUE(s.catalog.HasFileKey());
    // Saved again with the key at hand: same salt, new stream, same password.
    ASSERT_TRUE(s.Save(dir / "a.zkp").ok());
    const std::string a = Slurp(dir / "a.zkp");

    TCatalog c;
    c.NewKeyCosts = CheapestKeyCosts();
    ASSERT_TRUE(LoadWith(c, dir / "a.zkp", "alt").ok());
    // Loading the same file again needs no password: the key fits its salt and costs.
    ASSERT_TRUE(c.LoadFromFile(dir / "a.zkp").ok());
    // A new password on Save As makes a new salt; the old password no longer opens that file.
    c.SetFilePassword(TSecret::Copy("neu"));
    ASSERT_TRUE(c.SaveToFile(dir / "b.zkp", *c.Root(), 5).ok());
    const std::string b = Slurp(dir / "b.zkp");
    EXPECT_NE(a.substr(544, 16), b.substr(544, 16));
    EXPECT_EQ(Slurp(dir / "a.zkp"), a);
    TCatalog d;
    EXPECT_EQ(LoadWith(d, dir / "b.zkp", "alt").code(), StatusCode::WrongPassword);
    EXPECT_TRUE(LoadWith(d, dir / "b.zkp", "neu").ok());
    // The key of b opens neither a, whose salt differs, nor anything after another kind was read.
    EXPECT_EQ(d.LoadFromFile(dir / "a.zkp").code(), StatusCode::NeedsPassword);
    ASSERT_TRUE(LoadWith(d, dir / "b.zkp", "neu").ok());
    ASSERT_TRUE(d.SaveToFile(dir / "b.zkc", *d.Root(), 5).ok());
    ASSERT_TRUE(d.LoadFromFile(dir / "b.zkc").ok());
    EXPECT_FALSE(d.HasFileKey());
    EXPECT_EQ(d.LoadFromFile(dir / "b.zkp").code(), StatusCode::NeedsPassword);
    c.FreeRoots();
    d.FreeRoots();
}

TEST(EncryptedCatalogFile, RefusesWrongPasswordAndEveryDamage)
{
    TempDir dir;
    Sample s(2 * kChunk); // three chunks: first, middle, last
    ASSERT_TRUE(s.Save(dir / "c.zkp", "pässwörd").ok());
    const std::string good = Slurp(dir / "c.zkp");
    ASSERT_EQ((good.size() - kHeader) / kSealedChunk, 2u);
    const std::size_t lastChunk = kHeader + 2 * kSealedChunk;

    auto flip = [&](std::size_t at) {
        std::string b = good;
        b[at] = static_cast<char>(b[at] ^ 0x01);
        return b;
    };
    auto withU64 = [&](std::size_t at, std::uint64_t v) {
        std::string b = good;
        std::memcpy(b.data() + at, &v, 8);
        return b;
    };
    const std::string middle = good.substr(kHeader + kSealedChunk, kSealedChunk);
    std::string swapped = good;
    swapped.replace(kHeader, kSealedChunk, middle);
    swapped.replace(kHeader + kSealedChunk, kSealedChunk, good.substr(kHeader, kSealedChunk));

    const struct {
        const char* what;
        std::string bytes;
        const char* password;
    } cases[] = {
        {"wrong password", good, "passwörd"},
        {"password in another case", good, "Pässwörd"},
        {"header: zero byte where the author was", flip(10), "pässwörd"},
        {"header: layout version", flip(526), "pässwörd"},
        {"header: passes", flip(528), "pässwörd"},
        {"header: salt", flip(550), "pässwörd"},
        {"header: stream header", flip(570), "pässwörd"},
        {"header: reserved byte", flip(640), "pässwörd"},
        {"header: 1 TiB of memory asked for", withU64(536, std::uint64_t{1} << 40), "pässwörd"},
        {"header: 2^40 passes asked for", withU64(528, std::uint64_t{1} << 40), "pässwörd"},
        {"first chunk", flip(kHeader + 100), "pässwörd"},
        {"last chunk", flip(good.size() - 3), "pässwörd"},
        {"last chunk's first byte", flip(lastChunk), "pässwörd"},
        {"chunks swapped", swapped, "pässwörd"},
        {"truncated by a byte", good.substr(0, good.size() - 1), "pässwörd"},
        {"last chunk cut off", good.substr(0, lastChunk), "pässwörd"},
        {"only the header", good.substr(0, kHeader), "pässwörd"},
        {"extended by a byte", good + '\0', "pässwörd"},
        {"extended by the middle chunk again", good + middle, "pässwörd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Spit(dir / "bad.zkp", c.bytes);
        TCatalog loaded;
        loaded.SetFilePassword(TSecret::Copy(c.password));
        const Status st = loaded.LoadFromFile(dir / "bad.zkp");
        EXPECT_FALSE(st.ok());
        EXPECT_EQ(st.message(), kWrongPasswordMessage);
        EXPECT_EQ(st.code(), StatusCode::WrongPassword);
        EXPECT_TRUE(loaded.Objects.empty());
        EXPECT_FALSE(loaded.HasFileKey());
    }
}

TEST(EncryptedCatalogFile, FileCostsAreBoundedByTheReader)
{
    TempDir dir;
    Sample s;
    s.catalog.NewKeyCosts = {2, 16 << 10};
    ASSERT_TRUE(s.Save(dir / "c.zkp", "pässwörd").ok());
    TCatalog c;
    c.MaxKeyCosts = CheapestKeyCosts();
    EXPECT_EQ(LoadWith(c, dir / "c.zkp", "pässwörd").code(), StatusCode::WrongPassword);
    c.MaxKeyCosts = {2, 16 << 10};
    EXPECT_TRUE(LoadWith(c, dir / "c.zkp", "pässwörd").ok());
    c.FreeRoots();
}

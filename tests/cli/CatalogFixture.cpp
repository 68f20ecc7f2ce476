/*
 * Builds the shared fixture catalog through the core's own object model and saves it, then offers
 * byte-level helpers. The tests use those helpers to read, corrupt and rewrite catalog files.
 * WriteFixtureCatalog must run before any test reads the file at path.
 */
#include "tests/cli/CatalogFixture.h"

#include "core/catalog/Catalog.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace dexorin::test {

namespace {
// Every object gets the same date, and the third NewObject argument is false only for plain files.
PFileObject Add(PFileObject parent, std::string_view name, TObjectKind kind)
{
    PFileObject o = NewObject(name, kind, kind != okFile);
    o->Date = 45000.5; // 2023-03-15 12:00:00 UTC
    AppendChild(parent, o);
    return o;
}
} // namespace

void WriteFixtureCatalog(const std::string& path)
{
    TCatalog catalog;
    catalog.New();
    catalog.Author = "tester";
    PFileObject root = NewObject("My Catalog", okCatalog, true);
    catalog.Objects.push_back(root);
    PFileObject group = Add(root, "Backup", okGroup);
    Add(root, "Empty", okGroup);
    PFileObject disk = Add(group, "/media/data", okDisk);
    disk->SetPath("/media/data/");
    disk->SetDisplayName("DATA (/media/data)");
    disk->SetVolumeLabel("DATA");
    disk->SetSerialNumber("1234ABCD");
    disk->SetFileSystem("ext4");
    disk->SetDriveType(2);
    disk->SetDiskSize(8000000000);
    disk->SetDiskFree(1000000000);
    disk->Size = 8000000000;
    PFileObject music = Add(disk, "Music", okFolder);
    music->SetComment("tunes");
    music->SetBookmark("fav");
    // The folder's size is the sum of its three files.
    music->Size = 4096 + 10 + 20;
    PFileObject song = Add(music, "song.mp3", okFile);
    song->Size = 4096;
    song->Attributes = 0x20;
    song->SetInfo("001", "Stereo");
    song->SetInfo("003", "128");
    song->SetComment("line one\nline two");
    Add(music, kBadName, okFile)->Size = 10;
    Add(music, kQuotedName, okFile)->Size = 20;
    PFileObject pack = Add(disk, "pack.tar", okArchive);
    pack->Size = 10240;
    PFileObject inner = Add(pack, "inner.txt", okFile);
    inner->InArchive = true;
    inner->Size = 6;
    // Statistics are recomputed before saving, so info reports the file, folder and size totals
    // the tests expect.
    catalog.RecomputeStats();
    const Status st = catalog.SaveToFile(path, *root, 7);
    ASSERT_TRUE(st.ok()) << st.message();
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file gives an empty stream, hence "".
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Checked after the write, so a failure names the path.
    ASSERT_TRUE(out.good()) << path;
}

} // namespace dexorin::test

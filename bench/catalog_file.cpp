// Catalog file speed and memory on a synthetic catalog of 1,000,000 objects, each figure printed as
// a ratio to its physical reference measured in the same run:
//   save / writing the same number of bytes,      load / reading the same number of bytes,
//   encrypted load / (plain load + raw Blowfish over the body),
//   password-encrypted save and load / plain save and load, beyond the key derivation (keys are
//   made at the cheapest costs here; the time of one at the default costs is printed beside),
//   resident bytes per loaded object beyond its name.
// Usage: bench_catalog_file [objects] [folder for the files]
#include "core/catalog/Catalog.h"
#include "core/catalog/crypto/CatalogCipher.h"
#include "core/catalog/crypto/Haval.h"
#include "core/util/AtomicFile.h"
#include "core/util/FileIo.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <unistd.h>

using namespace dexorin;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

template <typename F>
double Best(int runs, F&& f)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto t = Clock::now();
        f();
        best = std::min(best, Seconds(t));
    }
    return best;
}

long ResidentBytes()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// Disks of folders of 5..50 files; every tenth file has audio values, every hundredth a comment.
PFileObject Synthetic(std::size_t objects, std::size_t& nameBytes, std::size_t& containers)
{
    PFileObject root = NewObject("My Catalog", okCatalog, true);
    std::size_t made = 1;
    nameBytes = 10;
    containers = 1;
    unsigned seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    PFileObject disk = nullptr;
    while (made < objects) {
        if (!disk || disk->ChildCount() >= 2000) {
            disk = NewObject("/media/disk" + std::to_string(made) + "/", okDisk, true);
            disk->SetVolumeLabel("DISK");
            disk->SetSerialNumber("0A1B2C3D");
            AppendChild(root, disk);
            ++made, ++containers;
            nameBytes += disk->Name().size();
        }
        PFileObject folder = NewObject("folder_" + std::to_string(made), okFolder, true);
        AppendChild(disk, folder);
        ++made, ++containers;
        nameBytes += folder->Name().size();
        const std::size_t files = 5 + next() % 46;
        for (std::size_t i = 0; i < files && made < objects; ++i, ++made) {
            PFileObject f = NewObject("file_" + std::to_string(made) + ".mp3", okFile, false);
            f->Size = next() % 10'000'000;
            f->Date = 40000.0 + next() % 8000;
            f->Attributes = 0x20;
            if (made % 10 == 0) {
                f->SetInfo("001", "Joint Stereo");
                f->SetInfo("002", "44100");
                f->SetInfo("003", "00:03:25");
            }
            if (made % 100 == 0) f->SetComment("a description of this file");
            nameBytes += f->Name().size();
            AppendChild(folder, f);
        }
    }
    return root;
}

} // namespace

// Loads path in a fresh process and prints the resident bytes the loaded catalog takes.
int MeasureLoad(const char* path)
{
    malloc_trim(0);
    const long before = ResidentBytes();
    TCatalog loaded;
    (void)loaded.LoadFromFile(path);
    malloc_trim(0);
    std::printf("%ld\n", ResidentBytes() - before);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--measure-load") return MeasureLoad(argv[2]);
    const std::size_t objects = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1'000'000;
    const std::string dir = argc > 2 ? argv[2] : "/tmp";
    const std::string plainPath = dir + "/bench-catalog.zkc";
    const std::string encPath = dir + "/bench-catalog.zke";
    const std::string sealedPath = dir + "/bench-catalog.zkp";
    const std::string rawPath = dir + "/bench-raw.bin";

    std::size_t nameBytes = 0, containers = 0;
    PFileObject root = Synthetic(objects, nameBytes, containers);
    TCatalog catalog;
    catalog.Created = 45000;

    const double save = Best(3, [&] { (void)catalog.SaveToFile(plainPath, *root, containers); });
    const double saveEnc = Best(3, [&] { (void)catalog.SaveToFile(encPath, *root, containers); });
    catalog.NewKeyCosts = CheapestKeyCosts();
    const double saveSealed = Best(3, [&] {
        catalog.SetFilePassword(TSecret::Copy("benchmark"));
        (void)catalog.SaveToFile(sealedPath, *root, containers);
    });
    FreeObjectTree(root);
    std::string bytes;
    (void)ReadWholeFile(plainPath, bytes);
    const double write = Best(3, [&] { (void)WriteFileAtomically(rawPath, bytes); });
    const double read = Best(3, [&] {
        std::string again;
        (void)ReadWholeFile(rawPath, again);
    });

    // Memory is measured in a fresh process, so nothing this one freed is reused.
    long loadedBytes = 0;
    const std::string command = std::string("'") + argv[0] + "' --measure-load '" + plainPath + "'";
    if (FILE* p = popen(command.c_str(), "r")) {
        if (std::fscanf(p, "%ld", &loadedBytes) != 1) loadedBytes = 0;
        pclose(p);
    }

    const double load = Best(3, [&] {
        TCatalog c;
        (void)c.LoadFromFile(plainPath);
        c.FreeRoots();
    });
    const double loadEnc = Best(3, [&] {
        TCatalog c;
        (void)c.LoadFromFile(encPath);
        c.FreeRoots();
    });
    const double loadSealed = Best(3, [&] {
        TCatalog c;
        c.SetFilePassword(TSecret::Copy("benchmark"));
        if (Status st = c.LoadFromFile(sealedPath); !st)
            std::fprintf(stderr, "load with password failed: %s\n", st.message().c_str());
        c.FreeRoots();
    });
    TPasswordKey defaultKey;
    const double derive = Best(1, [&] {
        (void)DerivePasswordKey(TSecret::Copy("benchmark"), NewPasswordSalt(), DefaultKeyCosts(), defaultKey);
    });
    const auto key = Haval256Pass5(kDefaultPassphrase, kHavalCatalogPad);
    std::string body = bytes.substr(kHeaderSize);
    const double blowfish = Best(3, [&] {
        BlowfishEcbEncrypt(std::string_view(reinterpret_cast<const char*>(key.data()), key.size()),
                           reinterpret_cast<std::uint8_t*>(body.data()), body.size());
    });

    const double perObject = static_cast<double>(loadedBytes) / static_cast<double>(objects);
    const double names = static_cast<double>(nameBytes) / static_cast<double>(objects);
    std::printf("catalog of %zu objects, %zu bytes\n", objects, bytes.size());
    std::printf("save            %.3f s  = %.2fx writing the same bytes (%.3f s)   goal <= 5x\n", save,
                save / write, write);
    std::printf("save encrypted  %.3f s  = %.2fx writing the same bytes\n", saveEnc, saveEnc / write);
    std::printf("load            %.3f s  = %.2fx reading the same bytes (%.3f s)   goal <= 5x\n", load,
                load / read, read);
    std::printf("load encrypted  %.3f s  = %.2fx (plain load + raw Blowfish %.3f s)   goal <= 1.2x\n",
                loadEnc, loadEnc / (load + blowfish), blowfish);
    std::printf("save with password %.3f s  = %.2fx the plain save   goal <= 1.2x\n", saveSealed,
                saveSealed / save);
    std::printf("load with password %.3f s  = %.2fx the plain load   goal <= 1.2x\n", loadSealed,
                loadSealed / load);
    std::printf(
        "key from a password at the default costs %.3f s (once per load or new password, not above)\n",
        derive);
    std::printf("memory          %.1f bytes per object resident, of which %.1f name bytes: %.1f beyond the "
                "name   goal <= 80\n",
                perObject, names, perObject - names);
    unlink(plainPath.c_str());
    unlink(encPath.c_str());
    unlink(sealedPath.c_str());
    unlink(rawPath.c_str());
    return 0;
}

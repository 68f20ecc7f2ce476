// Catalog file speed and memory on a synthetic catalog of 1,000,000 objects, each figure printed as
// a ratio to its physical reference measured in the same run:
//   save / writing the same number of bytes,      load / reading the same number of bytes,
//   encrypted load / (plain load + raw Blowfish over the body),
//   password-encrypted save and load / plain save and load, beyond the key derivation (keys are
//   made at the cheapest costs here; the time of one at the default costs is printed beside),
//   the time and peak memory a load takes per object, in a fresh process, for the plain and the
//   password-encrypted file, and resident bytes per loaded object beyond its name.
// Given another build of this program (--baseline), its loader is measured on the same files in
// the same run and its figures are printed beside these, with the ratios.
// Usage: bench_catalog_file [--baseline program] [objects] [folder for the files]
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

// What loading a file costs, measured in a process of its own so that nothing another
// measurement freed is reused.
struct TLoadFigures {
    double Seconds = 0;     // the best of three loads
    double CpuSeconds = 0;  // the processor time of all threads, best of the same three
    long PeakBytes = 0;     // the most the process held beyond what it held before the first load
    long ResidentBytes = 0; // what it holds with the catalog loaded, beyond the same
};

double ProcessorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long PeakResidentBytes()
{
    long kib = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
        std::fclose(f);
    }
    return kib * 1024;
}

// Forgets the process's peak so far, so that the next peak read is the one of what follows.
void ResetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

Status LoadWithPassword(TCatalog& c, const std::string& path, const char* password)
{
    if (*password) c.SetFilePassword(TSecret::Copy(password));
    return c.LoadFromFile(path);
}

// Prints the figures of loading path (with password when not empty): seconds, peak and resident bytes.
int MeasureLoad(const std::string& path, const char* password)
{
    malloc_trim(0);
    const long before = ResidentBytes();
    ResetPeak();
    TLoadFigures figures;
    {
        TCatalog loaded;
        if (Status st = LoadWithPassword(loaded, path, password); !st) {
            std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), st.message().c_str());
            return 1;
        }
        figures.PeakBytes = PeakResidentBytes() - before;
        malloc_trim(0);
        figures.ResidentBytes = ResidentBytes() - before;
    }
    figures.Seconds = figures.CpuSeconds = 1e9;
    for (int i = 0; i < 3; ++i) {
        TCatalog c;
        const double cpu = ProcessorSeconds();
        const auto t = Clock::now();
        (void)LoadWithPassword(c, path, password);
        figures.Seconds = std::min(figures.Seconds, Seconds(t)); // the tree is freed untimed
        figures.CpuSeconds = std::min(figures.CpuSeconds, ProcessorSeconds() - cpu);
    }
    std::printf("%.6f %.6f %ld %ld\n", figures.Seconds, figures.CpuSeconds, figures.PeakBytes,
                figures.ResidentBytes);
    return 0;
}

// The figures program gives for loading path; all zero when it cannot tell.
TLoadFigures LoadFiguresOf(const std::string& program, const std::string& path, const char* password)
{
    TLoadFigures figures;
    const std::string command = "'" + program + "' --measure-load '" + path + "' '" + password + "'";
    if (FILE* p = popen(command.c_str(), "r")) {
        if (std::fscanf(p, "%lf %lf %ld %ld", &figures.Seconds, &figures.CpuSeconds, &figures.PeakBytes,
                        &figures.ResidentBytes) != 4)
            figures = {};
        pclose(p);
    }
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--measure-load")
        return MeasureLoad(argv[2], argc > 3 ? argv[3] : "");
    const std::string self = argv[0];
    std::string baseline;
    if (argc >= 3 && std::string(argv[1]) == "--baseline") {
        baseline = argv[2];
        argc -= 2;
        argv += 2;
    }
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

    // Loads are measured in fresh processes, so nothing this one freed is reused.
    const TLoadFigures plainFigures = LoadFiguresOf(self, plainPath, "");
    const TLoadFigures sealedFigures = LoadFiguresOf(self, sealedPath, "benchmark");
    const TLoadFigures basePlain = baseline.empty() ? TLoadFigures{} : LoadFiguresOf(baseline, plainPath, "");
    const TLoadFigures baseSealed =
        baseline.empty() ? TLoadFigures{} : LoadFiguresOf(baseline, sealedPath, "benchmark");
    const long loadedBytes = plainFigures.ResidentBytes;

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

    const double n = static_cast<double>(objects);
    auto row = [&](const char* what, const char* unit, double scale, double base, double now,
                   const char* goal) {
        if (base > 0)
            std::printf("%-24s before %7.2f %s   now %7.2f %s   = %.2fx   %s\n", what, base * scale, unit,
                        now * scale, unit, now / base, goal);
        else
            std::printf("%-24s now %7.2f %s   %s\n", what, now * scale, unit, goal);
    };
    std::printf("per object, each load in a fresh process%s:\n",
                baseline.empty() ? "" : " (before: --baseline)");
    row("load time", "us", 1e6 / n, basePlain.Seconds, plainFigures.Seconds, "goal <= 0.5 us");
    row("load processor time", "us", 1e6 / n, basePlain.CpuSeconds, plainFigures.CpuSeconds, "");
    row("load peak", "B ", 1.0 / n, static_cast<double>(basePlain.PeakBytes),
        static_cast<double>(plainFigures.PeakBytes), "goal <= 110 B");
    row("load resident", "B ", 1.0 / n, static_cast<double>(basePlain.ResidentBytes),
        static_cast<double>(plainFigures.ResidentBytes), "");
    row("load with password time", "us", 1e6 / n, baseSealed.Seconds, sealedFigures.Seconds, "");
    row("load with password proc.", "us", 1e6 / n, baseSealed.CpuSeconds, sealedFigures.CpuSeconds, "");
    row("load with password peak", "B ", 1.0 / n, static_cast<double>(baseSealed.PeakBytes),
        static_cast<double>(sealedFigures.PeakBytes), "");
    auto ratios = [](const char* what, const TLoadFigures& sealed, const TLoadFigures& plain) {
        if (plain.Seconds <= 0 || plain.CpuSeconds <= 0 || plain.PeakBytes <= 0) return;
        std::printf("%s: time %.2fx   processor time %.2fx   peak %.2fx\n", what,
                    sealed.Seconds / plain.Seconds, sealed.CpuSeconds / plain.CpuSeconds,
                    static_cast<double>(sealed.PeakBytes) / static_cast<double>(plain.PeakBytes));
    };
    ratios("load with password / plain load (goal <= 1.2x)", sealedFigures, plainFigures);
    ratios("before, the same", baseSealed, basePlain);

    unlink(plainPath.c_str());
    unlink(encPath.c_str());
    unlink(sealedPath.c_str());
    unlink(rawPath.c_str());
    return 0;
}

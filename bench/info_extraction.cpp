// What the file-information step costs, measured side by side in one run:
//   - per reader, on a folder of small media files (copies of the test fixtures, warm cache):
//     files per second of ExtractFileInformation, as a ratio to an fstatat of the same files (the
//     least any scan pays to record a file) and to open + read 4 KiB + close (the least any
//     header reader pays);
//   - the scan of the synthetic tree with extraction on, as a ratio to the same scan with
//     extraction off (goal <= 1.3), beside the ratio of a scan whose extraction step only opens,
//     reads and closes the files named like media.
//
// The tree: DEXORIN_BENCH_TREE names an existing one (made by bench_make_tree); otherwise one of
// DEXORIN_BENCH_FILES files (default 100,000) is built in a temporary folder and removed at the
// end. Fixtures are found through DEXORIN_TEST_DATA_DIR (default: tests/data of the working
// folder).

#include "bench/RatioReporter.h"
#include "bench/scan_tree.h"
#include "core/scan/FSScanner.h"
#include "core/scan/info/FileInformation.h"
#include "core/scan/info/InfoValues.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

namespace {

using namespace dexorin;
namespace fs = std::filesystem;

std::string g_tree;
std::map<std::string, std::vector<std::string>> g_groups; // reader group -> files

struct TGroup {
    const char* Name;
    std::vector<const char*> Fixtures;
};

// Copies per fixture: enough files for a steady figure, few enough to make in a moment.
constexpr int kCopies = 200;

const std::vector<TGroup> kGroups = {
    {"mp3", {"mixed-tags.mp3", "untagged.mp3"}},
    {"ogg", {"tagged.ogg", "comment-field.ogg"}},
    {"wma", {"tagged.wma"}},
    {"wav", {"tone-2.5s.wav", "six-channels.wav"}},
    {"avi", {"xvid-mp3.avi", "ninety-minutes.avi"}},
    {"pe", {"pe32-version.exe", "pe32plus-version.exe", "other-table.exe", "no-version.dll"}},
    {"jpeg", {"exif-big.jpg", "exif-little.jpg", "exif-no-size.jpg", "plain.jpg"}},
    {"image-headers",
     {"screen.gif", "wide.png", "small.tga", "small.bmp", "small.ico", "window.pcx", "small.sgi", "small.ras",
      "little.tif"}},
    // Today's formats: audio through TagLib, video through libavformat, WebP and HEIF our own.
    {"flac", {"tagged.flac"}},
    {"m4a", {"tagged.m4a", "alac.m4a"}},
    {"opus", {"tagged.opus"}},
    {"ogg-flac", {"six-channels.oga"}},
    {"wavpack", {"tagged.wv"}},
    {"aiff", {"tagged.aiff"}},
    {"mp4-mov", {"h264-aac.mp4", "h264.m4v", "mpeg4-pcm.mov"}},
    {"mkv-webm", {"h264-opus.mkv", "vp8-vorbis.webm"}},
    {"mpeg-ts-ps", {"mpeg2-mp2.ts", "mpeg2-mp2.mpg"}},
    {"wmv", {"wmv2-wma.wmv"}},
    {"flv", {"flv1-mp3.flv"}},
    {"webp", {"lossy.webp", "lossless.webp", "exif.webp"}},
    {"heif", {"exif.heic", "small.avif"}},
};

bool BuildMediaFolder(const fs::path& root, const fs::path& fixtures)
{
    std::error_code ec;
    for (const TGroup& group : kGroups) {
        auto& files = g_groups[group.Name];
        auto& plain = g_groups["not-media"];
        const fs::path folder = root / group.Name;
        fs::create_directories(folder, ec);
        for (const char* fixture : group.Fixtures) {
            for (int i = 0; i < kCopies; ++i) {
                const std::string name = std::to_string(i) + "-" + fixture;
                fs::copy_file(fixtures / fixture, folder / name, fs::copy_options::overwrite_existing, ec);
                if (ec) return false;
                files.push_back((folder / name).string());
                // The same bytes under a name in no list: what the step costs a file it skips.
                if (i % 4 == 0) {
                    const fs::path other = folder / (name + ".dat");
                    fs::copy_file(fixtures / fixture, other, fs::copy_options::overwrite_existing, ec);
                    plain.push_back(other.string());
                }
            }
        }
    }
    return true;
}

void BM_Stat(benchmark::State& state, const std::string& group)
{
    const auto& files = g_groups[group];
    for (auto _ : state)
        for (const auto& path : files) {
            struct stat st {};
            benchmark::DoNotOptimize(fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW));
        }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * files.size()));
}

// The least a header reader can do: open the file, read its first 4 KiB, close it.
void OpenAndRead(const std::string& path)
{
    char head[4096];
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    benchmark::DoNotOptimize(pread(fd, head, sizeof head, 0));
    close(fd);
}

void BM_OpenRead(benchmark::State& state, const std::string& group)
{
    const auto& files = g_groups[group];
    for (auto _ : state)
        for (const auto& path : files)
            OpenAndRead(path);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * files.size()));
}

void BM_Extract(benchmark::State& state, const std::string& group)
{
    const auto& files = g_groups[group];
    const TScanOptions options;
    TSearchStat stats;
    for (auto _ : state)
        for (const auto& path : files) {
            PFileObject object = NewObject("f", okFile, false);
            ExtractFileInformation(path, *object, options, stats);
            FreeObjectTree(object);
        }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * files.size()));
}

enum class TStep { Off, OpenReadOnly, Extraction };

void RunScan(benchmark::State& state, TStep step)
{
    TFixedVolumeTable volumes({});
    std::int32_t files = 0;
    for (auto _ : state) {
        TFSScanner scanner(volumes);
        scanner.Paths = {g_tree};
        scanner.Options.BrowseInside = false;
        scanner.Options.DescActive = step != TStep::Off;
        const TScanOptions options = scanner.Options;
        if (step == TStep::OpenReadOnly)
            scanner.ExtractionHook = [](const std::string& path, TFileObject&, TSearchStat&) {
                const std::string extension = UpperExtension(path);
                if (ExtensionInList(extension, kAudioExtensions) ||
                    ExtensionInList(extension, kImageExtensions))
                    OpenAndRead(path);
            };
        if (step == TStep::Extraction)
            scanner.ExtractionHook = [options](const std::string& path, TFileObject& file,
                                               TSearchStat& stats) {
                ExtractFileInformation(path, file, options, stats);
            };
        scanner.Run();
        state.PauseTiming();
        files = scanner.Statistics.FileCount;
        (void)scanner.TakeItems();
        state.ResumeTiming();
    }
    state.counters["files"] = files;
}

void BM_ScanExtractionOff(benchmark::State& state)
{
    RunScan(state, TStep::Off);
}
void BM_ScanOpenReadOnly(benchmark::State& state)
{
    RunScan(state, TStep::OpenReadOnly);
}
void BM_ScanExtractionOn(benchmark::State& state)
{
    RunScan(state, TStep::Extraction);
}

std::string MakeTempFolder(const char* stem)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + "-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

void RegisterScan(const char* name, void (*function)(benchmark::State&))
{
    benchmark::RegisterBenchmark(name, function)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(4)
        ->UseRealTime();
}

void PrintRatios(const TRatioReporter& reporter, const std::vector<std::string>& groups)
{
    std::printf("\nper file (processor time): extraction / fstatat, extraction / open+read 4 KiB+close\n");
    const auto& cpu = reporter.BestCpu;
    for (const auto& name : groups) {
        const auto stat = cpu.find("BM_Stat/" + name), read = cpu.find("BM_OpenRead/" + name),
                   extract = cpu.find("BM_Extract/" + name);
        if (stat == cpu.end() || read == cpu.end() || extract == cpu.end()) continue;
        const double perFile = extract->second / static_cast<double>(g_groups[name].size());
        std::printf("  %-14s %6.1fx %6.1fx  (%.2f us per file, %.0f files/s)\n", name.c_str(),
                    extract->second / stat->second, extract->second / read->second, perFile, 1e6 / perFile);
    }
    for (const auto* best : {&reporter.BestCpu, &reporter.BestReal}) {
        if (!best->count("BM_ScanExtractionOn") || !best->count("BM_ScanExtractionOff")) continue;
        const double off = best->at("BM_ScanExtractionOff");
        const double floor = best->count("BM_ScanOpenReadOnly") ? best->at("BM_ScanOpenReadOnly") / off : 0.0;
        std::printf("scan with extraction / without (%s): %.2f (goal <= 1.3); open+read+close alone: %.2f\n",
                    best == &reporter.BestCpu ? "processor time" : "wall clock",
                    best->at("BM_ScanExtractionOn") / off, floor);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const char* data = std::getenv("DEXORIN_TEST_DATA_DIR");
    const fs::path fixtures = fs::path(data && *data ? data : "tests/data") / "info";
    const std::string media = MakeTempFolder("dexorin-media");
    if (media.empty() || !BuildMediaFolder(media, fixtures)) {
        std::fprintf(stderr, "cannot copy the fixtures of %s (set DEXORIN_TEST_DATA_DIR)\n",
                     fixtures.c_str());
        return 1;
    }
    const char* given = std::getenv("DEXORIN_BENCH_TREE");
    const bool ownTree = !given || !*given;
    if (ownTree) {
        g_tree = MakeTempFolder("dexorin-bench");
        bench::TTreeShape shape;
        shape.Files = 100000;
        if (const char* files = std::getenv("DEXORIN_BENCH_FILES")) shape.Files = std::atoll(files);
        bench::TTreeMaker maker(shape);
        std::printf("building %lld files in %s ...\n", static_cast<long long>(shape.Files), g_tree.c_str());
        std::fflush(stdout);
        if (g_tree.empty() || !maker.Make(g_tree)) {
            std::perror("building the tree");
            return 1;
        }
    } else {
        g_tree = given;
    }

    std::vector<std::string> groups;
    for (const auto& entry : g_groups)
        groups.push_back(entry.first);
    for (const auto& name : groups) {
        benchmark::RegisterBenchmark(("BM_Stat/" + name).c_str(), BM_Stat, name)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_OpenRead/" + name).c_str(), BM_OpenRead, name)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_Extract/" + name).c_str(), BM_Extract, name)
            ->Unit(benchmark::kMicrosecond);
    }
    RegisterScan("BM_ScanExtractionOff", BM_ScanExtractionOff);
    RegisterScan("BM_ScanOpenReadOnly", BM_ScanOpenReadOnly);
    RegisterScan("BM_ScanExtractionOn", BM_ScanExtractionOn);

    TRatioReporter reporter("/iterations");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter, groups);
    if (ownTree) bench::RemoveTree(g_tree);
    bench::RemoveTree(media);
    benchmark::Shutdown();
    return 0;
}

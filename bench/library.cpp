// The library's index against the search engine and against plocate, on DEXORIN_BENCH_CATALOGS
// catalogs (default 1) of DEXORIN_BENCH_OBJECTS objects each (default 1,000,000): query times for
// three masks with and without a size condition, the index's bytes per object, the time to index a
// loaded catalog against the time to load it, and the time of a library update when no catalog
// changed. plocate, when installed, searches a database of the same paths built with plocate-build
// from a list; its times are those of the whole child process, printing to /dev/null. The index
// and the engine format every hit's tree path and size, as search prints them, into a buffer.
// With more than one catalog every query runs over all their indexes, and the engine (which would
// need every catalog loaded at once) is left out.
//
// When dexorin-cli was built beside this program, the same queries also run end to end through it
// (its index current, output to /dev/null), and once without the index (loading the catalog).
//
// Names are drawn like a disk's: words, years and numbers with the usual extensions, in folders of
// about 50 files, three levels deep.

#include "core/library/Library.h"

#include "bench/RatioReporter.h"
#include "core/catalog/Catalog.h"
#include "core/library/CatalogIndex.h"
#include "core/search/SearchEngine.h"
#include "core/util/FileLock.h"
#include "core/util/Format.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace dexorin {
namespace {

// Objects per catalog, counting every disk, folder and file but not the catalog root; main raises
// any smaller or unreadable setting to 1000.
std::int64_t g_objects = 1000000;
int g_catalogs = 1;
// One catalog file per catalog, all inside g_dir; the first of them is also g_catalogPath.
std::vector<std::string> g_catalogPaths;
std::string g_dir, g_catalogPath, g_indexPath, g_pathsFile, g_plocateDb;
bool g_plocate = false;
std::string g_cli;        // dexorin-cli beside this program, "" when it is not there
std::int64_t g_paths = 0; // files, one path each in the list plocate indexes
// The first catalog, loaded once in main: BM_Engine searches its tree and BM_BuildIndex indexes
// it, against BM_LoadCatalog's load time.
TCatalog g_catalog;
// Filled in main after AddToLibrary, in the order of g_catalogPaths, and cleared before g_dir is
// removed.
std::vector<std::unique_ptr<TCatalogIndex>> g_indexes; // one per catalog

struct TQuery {
    const char* Name;
    const char* Mask;
    bool Big; // with the condition size > 1 MiB
};
// Each mask appears plain and as "_big" with the size condition; PrintRatios finds plocate's time
// for a "_big" query by cutting those four letters, so the two names must differ only by that
// suffix.
const TQuery kQueries[] = {
    {"mp3", "*.mp3", false},
    {"mp3_big", "*.mp3", true},
    {"holiday", "*holiday*", false},
    {"holiday_big", "*holiday*", true},
    {"report", "report*2024*.pdf", false},
    {"report_big", "report*2024*.pdf", true},
};

// Writes a catalog of g_objects objects to path, its file paths to paths below prefix.
void BuildCatalog(const std::string& path, unsigned seed, const std::string& prefix, std::ofstream& paths)
{
    // Twenty words, matching pick(20); "Report" and "report" differ only in letter case, so
    // case-sensitive and case-blind matching find different sets.
    static const char* const kWords[] = {
        "holiday", "report", "IMG",    "track", "document", "invoice", "backup", "notes",  "draft", "summary",
        "beach",   "family", "budget", "music", "video",    "scan",    "Report", "letter", "photo", "setup"};
    // Sixteen entries, matching pick(16); ".jpg" appears three times and ".mp3" twice, so they are
    // drawn more often.
    static const char* const kExtensions[] = {".jpg", ".jpg",  ".jpg", ".mp3",  ".mp3", ".pdf",
                                              ".txt", ".docx", ".png", ".flac", ".mp4", ".cpp",
                                              ".h",   ".html", ".zip", ".xml"};
    // A fixed seed per catalog gives the same tree and the same path list on every run.
    std::mt19937 rng(seed);
    // Returns a uniform index in [0, n-1]; n must be at least 1.
    const auto pick = [&rng](int n) {
        return static_cast<std::size_t>(std::uniform_int_distribution<int>(0, n - 1)(rng));
    };
    PFileObject root = NewObject("My Catalog", okCatalog, true);
    std::int64_t made = 0;
    char name[96];
    // Each disk holds 1 + 20 + 20*20 + 20*20*50 = 20,421 objects; with 1,000,000 objects that is
    // 48 full disks (980,208) and a 49th cut off after 19,792, because every loop also stops once
    // made reaches g_objects.
    for (int d = 0; made < g_objects; ++d) {
        PFileObject disk = NewObject("Disk " + std::to_string(d), okDisk, true);
        AppendChild(root, disk);
        ++made;
        for (int a = 0; a < 20 && made < g_objects; ++a) {
            PFileObject top =
                NewObject(std::string(kWords[pick(20)]) + " " + std::to_string(a), okFolder, true);
            AppendChild(disk, top);
            ++made;
            for (int b = 0; b < 20 && made < g_objects; ++b) {
                PFileObject folder = NewObject("Folder " + std::to_string(b), okFolder, true);
                AppendChild(top, folder);
                ++made;
                // With an empty prefix the line begins "/Disk 0/..."; with several catalogs the
                // prefix "/catalog c" keeps equal trees apart in the single list.
                const std::string folderPath = prefix + "/Disk " + std::to_string(d) + "/" +
                                               std::string(top->Name()) + "/" + std::string(folder->Name()) +
                                               "/";
                // made is counted in the loop step together with f, so the check before each file
                // sees the file count so far.
                for (int f = 0; f < 50 && made < g_objects; ++f, ++made) {
                    // Years 2010 to 2025.
                    const int year = 2010 + static_cast<int>(pick(16));
                    // Three name forms, for example "beach_2013_0007.mp3", "music holiday 42.pdf"
                    // and "00042.txt"; only the first two can contain "holiday" or "report".
                    switch (pick(3)) {
                    case 0:
                        std::snprintf(name, sizeof name, "%s_%d_%04d%s", kWords[pick(20)], year,
                                      static_cast<int>(pick(10000)), kExtensions[pick(16)]);
                        break;
                    case 1:
                        std::snprintf(name, sizeof name, "%s %s %d%s", kWords[pick(20)], kWords[pick(20)],
                                      static_cast<int>(pick(1000)), kExtensions[pick(16)]);
                        break;
                    default:
                        std::snprintf(name, sizeof name, "%05d%s", static_cast<int>(pick(100000)),
                                      kExtensions[pick(16)]);
                    }
                    PFileObject file = NewObject(name, okFile, false);
                    // Sizes are uniform from 0 to just under 4 MiB, so about three quarters of
                    // files pass the "size > 1 MiB" condition.
                    file->Size = static_cast<std::int64_t>(pick(4 << 20));
                    file->Date = 40000.0 + static_cast<double>(pick(6000));
                    file->Attributes = faArchive;
                    AppendChild(folder, file);
                    // Only files are listed, one line each, so plocate's database holds g_paths
                    // entries while the catalog also holds disks and folders.
                    paths << folderPath << name << '\n';
                    ++g_paths;
                }
            }
        }
    }
    // The tree is freed whether the save worked or not; a failed save ends the program, since
    // every benchmark reads the file.
    TCatalog writer;
    writer.New();
    const Status s = writer.SaveToFile(path, *root, 1);
    FreeObjectTree(root);
    if (!s) {
        std::fprintf(stderr, "cannot save the catalog: %s\n", s.message().c_str());
        std::exit(1);
    }
}

// The index and the engine both get their parameters from this, so their "found" counters should
// agree for a query.
TSearchParams ParamsOf(const TQuery& q)
{
    return {{q.Mask}, false, true, kFindFiles};
}
TConditionList ConditionsOf(const TQuery& q)
{
    // A plain query carries no condition; a "_big" one carries a single file-size condition.
    if (!q.Big) return {};
    return {TSearchCondition{"File Size", ckFileSize, rlMore, unMBytes, 1, "", "", "", {}}};
}

// Writes "location\caption<TAB>size\n" with the size grouped in thousands, the same work for the
// index and the engine.
void AppendLine(std::string& out, std::string_view location, std::string_view caption, std::int64_t size)
{
    out.append(location);
    out += '\\';
    out.append(caption);
    out += '\t';
    out += FormatThousands(size);
    out += '\n';
}

// The buffer and the count start afresh each iteration; "found" reports the last iteration's total
// over all indexes.
void BM_Index(benchmark::State& state, const TQuery* q)
{
    const TIndexQuery query{ParamsOf(*q), ConditionsOf(*q), "%m/%d/%Y"};
    std::size_t found = 0;
    for (auto _ : state) {
        std::string out;
        found = 0;
        for (const auto& index : g_indexes) {
            // The container path is rebuilt only when a hit's parent differs from the previous
            // hit's; UINT32_MAX forces it for the first hit, and both are reset per index because
            // ids belong to one index.
            std::uint32_t lastParent = UINT32_MAX;
            std::string location;
            (void)index->Search(query, [&](std::uint32_t id) {
                if (index->Parent(id) != lastParent) {
                    lastParent = index->Parent(id);
                    location = index->ContainerPath(id);
                }
                AppendLine(out, location, index->Caption(id), index->Size(id));
                ++found;
                return true;
            });
        }
        // Keeps the formatted text alive so the formatting is not dropped.
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["found"] = static_cast<double>(found);
}

void BM_Engine(benchmark::State& state, const TQuery* q)
{
    std::size_t found = 0;
    for (auto _ : state) {
        // The engine is built inside the loop, so its setup is part of the timed work.
        TSearchEngine engine(ParamsOf(*q), ConditionsOf(*q), "%m/%d/%Y");
        const TSearchOutcome outcome = engine.Run({g_catalog.Root(), "My Catalog", 1});
        std::string out;
        for (std::size_t i = 0; i < outcome.Results.size(); ++i) {
            const TFileObject& o = *outcome.Results.Object(i);
            AppendLine(out, outcome.Results.PathOf(i), ObjectCaption(o), o.Size);
        }
        found = outcome.Results.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["found"] = static_cast<double>(found);
}

// User plus system CPU time of all children waited for so far; the difference around a std::system
// call, which waits for its child, is that child's share.
double ChildCpuSeconds()
{
    struct rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_Plocate(benchmark::State& state, const TQuery* q)
{
    if (!g_plocate) {
        state.SkipWithError("plocate is not installed");
        return;
    }
    // The file name only, any letter case: the masks' own question.
    const std::string command = "plocate -b -i -d '" + g_plocateDb + "' '" + q->Mask + "' >/dev/null";
    // Summed over iterations and divided by their count, so 3 runs totalling 0.06 s report 20 ms.
    double childCpu = 0;
    for (auto _ : state) {
        const double before = ChildCpuSeconds();
        if (std::system(command.c_str()) != 0) state.SkipWithError("plocate failed");
        childCpu += ChildCpuSeconds() - before;
    }
    state.counters["child_cpu_ms"] = childCpu * 1000.0 / static_cast<double>(state.iterations());
}

// Times a shell command end to end and reports its child CPU per run as BM_Plocate does.
void RunChild(benchmark::State& state, const std::string& command)
{
    double childCpu = 0;
    for (auto _ : state) {
        const double before = ChildCpuSeconds();
        if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
        childCpu += ChildCpuSeconds() - before;
    }
    state.counters["child_cpu_ms"] = childCpu * 1000.0 / static_cast<double>(state.iterations());
}

// With one catalog, for "mp3_big": '<dir>/dexorin-cli' search '<dir>/bench0.zkc' '*.mp3' --size
// '>1M' >/dev/null; with several, --library in place of the file.
std::string CliCommand(const TQuery& q)
{
    return "'" + g_cli + "' search " +
           (g_catalogs > 1 ? std::string("--library") : "'" + g_catalogPath + "'") + " '" + q.Mask + "'" +
           (q.Big ? " --size '>1M'" : "") + " >/dev/null";
}

void BM_Cli(benchmark::State& state, const TQuery* q)
{
    if (g_cli.empty()) return state.SkipWithError("dexorin-cli is not built beside the benchmark");
    RunChild(state, CliCommand(*q));
}

// The same command with no index to find: it loads the catalog.
void BM_CliLoading(benchmark::State& state, const TQuery* q)
{
    if (g_cli.empty()) return state.SkipWithError("dexorin-cli is not built beside the benchmark");
    // The prefix points XDG_CACHE_HOME at the empty "no-cache" folder for this child only; the
    // variable main set stays for the other runs.
    RunChild(state, "XDG_CACHE_HOME='" + g_dir + "/no-cache' " + CliCommand(*q));
}

void BM_LoadCatalog(benchmark::State& state)
{
    for (auto _ : state) {
        // A fresh catalog each iteration, destroyed at the iteration's end, so freeing it is timed
        // too.
        TCatalog c;
        if (const Status s = c.LoadFromFile(g_catalogPath); !s) state.SkipWithError(s.message().c_str());
    }
}

void BM_BuildIndex(benchmark::State& state)
{
    // The file stamp is read once, outside the timed loop.
    const TFileStamp stamp = TFileStamp::Of(g_catalogPath);
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildCatalogIndex(*g_catalog.Root(), stamp).size());
}

// A library update when no catalog changed: every entry is looked at, none is indexed again.
void BM_UpdateLibrary(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<TRefreshNote> notes;
        // Any note other than Current marks the run as failed, since this benchmark measures only
        // the unchanged case.
        if (const Status s = UpdateLibrary(&notes); !s) state.SkipWithError(s.message().c_str());
        for (const TRefreshNote& n : notes)
            if (n.What != TRefresh::Current) state.SkipWithError("a catalog was indexed again");
    }
}

void BM_OpenIndex(benchmark::State& state)
{
    // Opens the first catalog's index file, the one IndexPathOf gave in main.
    for (auto _ : state) {
        TCatalogIndex index;
        if (const Status s = index.Open(g_indexPath); !s) state.SkipWithError(s.message().c_str());
    }
}

void Register()
{
    // Registered at run time because the set depends on g_catalogs; the names built here are the
    // ones PrintRatios looks up, and &q points into the static table, so it outlives the runs.
    for (const TQuery& q : kQueries) {
        for (const auto& [kind, fn] : {std::pair{"Index", &BM_Index}, std::pair{"Engine", &BM_Engine},
                                       std::pair{"Plocate", &BM_Plocate}}) {
            if (q.Big && std::string(kind) == "Plocate") continue; // plocate has no size condition
            // The engine searches only g_catalog, so it cannot stand for a query over several
            // catalogs.
            if (g_catalogs > 1 && std::string(kind) == "Engine") continue;
            benchmark::RegisterBenchmark((std::string("BM_") + kind + "_" + q.Name).c_str(), fn, &q)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3)
                ->Repetitions(3)
                ->UseRealTime();
        }
    }
    for (const TQuery& q : kQueries) {
        benchmark::RegisterBenchmark((std::string("BM_Cli_") + q.Name).c_str(), BM_Cli, &q)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->Repetitions(3)
            ->UseRealTime();
        // Loading runs only for the plain "mp3" and "report" masks of a single catalog, once per
        // repetition, since each run loads the whole catalog.
        if (!q.Big && q.Name[0] != 'h' && g_catalogs == 1)
            benchmark::RegisterBenchmark((std::string("BM_CliLoading_") + q.Name).c_str(), BM_CliLoading, &q)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(2)
                ->UseRealTime();
    }
    benchmark::RegisterBenchmark("BM_LoadCatalog", BM_LoadCatalog)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_BuildIndex", BM_BuildIndex)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_UpdateLibrary", BM_UpdateLibrary)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->Repetitions(3)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_OpenIndex", BM_OpenIndex)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->Repetitions(3)
        ->UseRealTime();
}

// Prints two tables, wall clock and then processor time, from the best times the reporter kept.
void PrintRatios(const TRatioReporter& reporter)
{
    for (const auto* best : {&reporter.BestReal, &reporter.BestCpu}) {
        // A benchmark that did not run reads as 0, and every ratio with a 0 divisor prints 0.
        const auto at = [best](const std::string& name) {
            const auto it = best->find(name);
            return it == best->end() ? 0.0 : it->second;
        };
        std::printf("\n%s (ms)\n%-12s %10s %10s %10s %14s %15s %10s %12s %13s\n",
                    best == &reporter.BestReal ? "wall clock" : "processor time", "query", "index", "engine",
                    "plocate", "index/engine", "index/plocate", "cli", "cli/plocate", "cli loading");
        for (const TQuery& q : kQueries) {
            const double index = at(std::string("BM_Index_") + q.Name),
                         engine = at(std::string("BM_Engine_") + q.Name);
            // A size condition is set against plocate's time for the same mask.
            std::string plain = q.Name;
            // "mp3_big" becomes "mp3".
            if (q.Big) plain.resize(plain.size() - 4); // "_big"
            const double plocate = at("BM_Plocate_" + plain);
            const double cli = at(std::string("BM_Cli_") + q.Name),
                         loading = at(std::string("BM_CliLoading_") + q.Name);
            std::printf("%-12s %10.2f %10.2f %10.2f %14.3f %15.3f %10.2f %12.3f %13.2f\n", q.Name, index,
                        engine, plocate, engine > 0 ? index / engine : 0.0,
                        plocate > 0 ? index / plocate : 0.0, cli, plocate > 0 ? cli / plocate : 0.0, loading);
        }
        const double load = at("BM_LoadCatalog"), build = at("BM_BuildIndex");
        // The summary line appears only when BM_LoadCatalog ran.
        if (load > 0)
            std::printf(
                "indexing a loaded catalog / loading it: %.3f (goal <= 0.5); opening the index: %.2f ms; "
                "updating the unchanged library of %d: %.2f ms (goal < 100)\n",
                build / load, at("BM_OpenIndex"), g_catalogs, at("BM_UpdateLibrary"));
    }
}

} // namespace
} // namespace dexorin

int main(int argc, char** argv)
{
    using namespace dexorin;
    benchmark::Initialize(&argc, argv);
    // A value below 1000 or not a number gives 1000.
    if (const char* n = std::getenv("DEXORIN_BENCH_OBJECTS")) g_objects = std::max(1000LL, std::atoll(n));
    if (const char* n = std::getenv("DEXORIN_BENCH_CATALOGS")) g_catalogs = std::max(1, std::atoi(n));
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp fills in the six X's with a new, unique folder name.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/dexorin-library-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) return 1;
    g_dir = pattern;
    g_pathsFile = g_dir + "/paths.txt";
    g_plocateDb = g_dir + "/paths.db";
    {
        // The list is closed at the end of this block, so it is complete on disk before
        // plocate-build reads it.
        std::ofstream paths(g_pathsFile);
        for (int c = 0; c < g_catalogs; ++c) {
            g_catalogPaths.push_back(g_dir + "/bench" + std::to_string(c) + ".zkc");
            // Seeds 42, 43, ... give each catalog its own names.
            BuildCatalog(g_catalogPaths.back(), 42 + static_cast<unsigned>(c),
                         g_catalogs > 1 ? "/catalog " + std::to_string(c) : "", paths);
        }
    }
    g_catalogPath = g_catalogPaths.front();
    // One catalog stays loaded: the engine searches it, and it is indexed against its load time.
    if (const Status s = g_catalog.LoadFromFile(g_catalogPath); !s) return 1;
    // The command-line tool finds the library and its indexes below this folder.
    for (const char* folder : {"data", "cache", "config", "no-cache"})
        std::filesystem::create_directories(g_dir + "/" + folder);
    // Set before AddToLibrary and before any child starts, so the library, its indexes and every
    // dexorin-cli child use folders inside g_dir.
    setenv("XDG_DATA_HOME", (g_dir + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (g_dir + "/cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_dir + "/config").c_str(), 1);
    // Taken after the XDG variables are set, in the same environment that AddToLibrary and the
    // children use.
    g_indexPath = IndexPathOf(g_catalogPath);
    std::error_code error;
    // The folder of this program's own executable, read through /proc.
    const auto cli = std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "dexorin-cli";
    if (!error && std::filesystem::exists(cli)) g_cli = cli.string();
    {
        const auto start = std::chrono::steady_clock::now();
        // Loads and indexes every catalog; a failure ends the program, as the index benchmarks
        // need the indexes.
        if (const Status s = AddToLibrary(g_catalogPaths); !s) return 1;
        std::printf("library add of %d catalogs (load and index each): %.1f s\n", g_catalogs,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::uint64_t objects = 0, indexBytes = 0, catalogBytes = 0;
    for (const std::string& path : g_catalogPaths) {
        auto index = std::make_unique<TCatalogIndex>();
        // Opens the index AddToLibrary just wrote; a failure ends the program.
        if (const Status s = OpenCurrentIndex(path, *index); !s) {
            std::fprintf(stderr, "%s\n", s.message().c_str());
            return 1;
        }
        objects += index->ObjectCount();
        indexBytes += std::filesystem::file_size(IndexPathOf(path));
        catalogBytes += std::filesystem::file_size(path);
        g_indexes.push_back(std::move(index));
    }
    // Any failure, a missing tool included, leaves g_plocate false, and BM_Plocate then skips with
    // an error.
    g_plocate =
        std::system(
            ("plocate-build -l no -p '" + g_pathsFile + "' '" + g_plocateDb + "' >/dev/null 2>&1").c_str()) ==
        0;

    std::printf("catalogs: %d of %llu objects in all, %llu bytes (%.1f per object)\n", g_catalogs,
                static_cast<unsigned long long>(objects), static_cast<unsigned long long>(catalogBytes),
                static_cast<double>(catalogBytes) / static_cast<double>(objects));
    std::printf("indexes: %llu bytes, %.1f bytes per object (goal <= 25)\n",
                static_cast<unsigned long long>(indexBytes),
                static_cast<double>(indexBytes) / static_cast<double>(objects));
    if (g_plocate) {
        const auto plocateBytes = std::filesystem::file_size(g_plocateDb);
        std::printf("plocate database: %llu bytes, %.1f bytes per path (%lld paths)\n",
                    static_cast<unsigned long long>(plocateBytes),
                    static_cast<double>(plocateBytes) / static_cast<double>(g_paths),
                    static_cast<long long>(g_paths));
    } else {
        std::printf("plocate: not installed, its columns stay empty\n");
    }

    Register();
    TRatioReporter reporter;
    // The reporter keeps each benchmark's best times, which PrintRatios reads afterwards.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    // The indexes are closed before their files are removed with g_dir.
    g_indexes.clear();
    std::filesystem::remove_all(g_dir, error);
    benchmark::Shutdown();
    return 0;
}

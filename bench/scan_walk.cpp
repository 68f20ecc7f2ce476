// How fast the scanner walks a large tree, measured side by side in one run against
//   - a minimal openat/readdir/fstatat walk of the same tree (what the file system allows),
//   - the same walk keeping each entry's name, size and date in memory (the least a catalog
//     must do), and
//   - find DIR -printf '%s %T@ %p\n' (what a user would otherwise run),
// and how much memory the catalog it builds costs per recorded object. The bare scan has the
// extraction and archive steps off and measures the walk and the object tree; the default scan
// runs every step with the options a user has by default, set up as the programs set it up.
//
// The tree: DEXORIN_BENCH_TREE names an existing one (made by bench_make_tree); otherwise one of
// DEXORIN_BENCH_FILES files (default 1,000,000) is built in a temporary folder and removed at
// the end. The page cache is warmed first, so the figures compare CPU cost of the walks.

#include "bench/RatioReporter.h"
#include "bench/scan_tree.h"
#include "core/scan/FSScanner.h"
#include "core/scan/pipeline/ScanPipeline.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace dexorin;

std::string g_root;

struct TWalkCounts {
    std::int64_t Files = 0, Folders = 0, Bytes = 0;
};

void MinimalWalk(int fd, TWalkCounts& c)
{
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.' && (e->d_name[1] == '\0' || (e->d_name[1] == '.' && e->d_name[2] == '\0')))
            continue;
        struct stat st {};
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            ++c.Folders;
            const int child = openat(dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) MinimalWalk(child, c);
        } else {
            ++c.Files;
            c.Bytes += st.st_size;
        }
    }
    closedir(dir);
}

TWalkCounts RunMinimalWalk()
{
    TWalkCounts c;
    MinimalWalk(open(g_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), c);
    return c;
}

// One recorded entry of the in-memory walk.
struct TWalkNode {
    std::string Name;
    std::int64_t Size = 0;
    std::int64_t Seconds = 0;
    std::uint32_t Parent = 0;
};

void InMemoryWalk(int fd, std::uint32_t parent, std::vector<TWalkNode>& nodes)
{
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.' && (e->d_name[1] == '\0' || (e->d_name[1] == '.' && e->d_name[2] == '\0')))
            continue;
        struct stat st {};
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        nodes.push_back({e->d_name, static_cast<std::int64_t>(st.st_size), st.st_mtim.tv_sec, parent});
        if (S_ISDIR(st.st_mode)) {
            const int child = openat(dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) InMemoryWalk(child, static_cast<std::uint32_t>(nodes.size() - 1), nodes);
        }
    }
    closedir(dir);
}

void ConfigureScan(TFSScanner& scanner)
{
    scanner.Paths = {g_root};
    scanner.Options.DescActive = false;
    scanner.Options.BrowseInside = false;
}

void BM_MinimalWalk(benchmark::State& state)
{
    TWalkCounts c;
    for (auto _ : state)
        benchmark::DoNotOptimize(c = RunMinimalWalk());
    state.counters["files"] = static_cast<double>(c.Files);
}

void BM_InMemoryWalk(benchmark::State& state)
{
    std::size_t count = 0;
    for (auto _ : state) {
        std::vector<TWalkNode> nodes;
        InMemoryWalk(open(g_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), 0, nodes);
        count = nodes.size();
        state.PauseTiming();
        nodes = {};
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(count);
}

// The steps as every front end sets them up, with default options and no plug-in folders.
void BM_DefaultScan(benchmark::State& state)
{
    TFixedVolumeTable volumes({});
    TScanPipeline pipeline(TScanOptions{}, TPluginFolders{});
    std::int32_t files = 0;
    for (auto _ : state) {
        TFSScanner scanner(volumes);
        pipeline.Attach(scanner);
        scanner.Paths = {g_root};
        scanner.Run();
        state.PauseTiming();
        files = scanner.Statistics.FileCount;
        (void)scanner.TakeItems();
        state.ResumeTiming();
    }
    state.counters["files"] = files;
}

void BM_Scanner(benchmark::State& state)
{
    TFixedVolumeTable volumes({});
    std::int32_t files = 0;
    for (auto _ : state) {
        TFSScanner scanner(volumes);
        ConfigureScan(scanner);
        scanner.Run();
        state.PauseTiming();
        files = scanner.Statistics.FileCount;
        (void)scanner.TakeItems();
        state.ResumeTiming();
    }
    state.counters["files"] = files;
}

double ChildCpuSeconds()
{
    struct rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_Find(benchmark::State& state)
{
    // The root is our own temporary folder or the caller's; it is quoted for the shell.
    const std::string command = "find '" + g_root + "' -printf '%s %T@ %p\\n' >/dev/null";
    double childCpu = 0;
    for (auto _ : state) {
        const double before = ChildCpuSeconds();
        if (std::system(command.c_str()) != 0) state.SkipWithError("find failed");
        childCpu += ChildCpuSeconds() - before;
    }
    // find's own processor time, which the benchmark's CPU column cannot see.
    state.counters["child_cpu_ms"] = childCpu * 1000.0;
}

BENCHMARK(BM_MinimalWalk)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_InMemoryWalk)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_Scanner)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_DefaultScan)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

long CurrentRssKb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Heap bytes and peak resident growth per object of one scan, the tree kept until measured.
void ReportMemory(const TWalkCounts& expected)
{
    TFixedVolumeTable volumes({});
    TFSScanner scanner(volumes);
    ConfigureScan(scanner);
    const long rssBefore = CurrentRssKb();
    const auto heapBefore = mallinfo2();
    scanner.Run();
    const auto heapAfter = mallinfo2();
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const double objects = static_cast<double>(CountObjects(*scanner.Items().at(0)));
    const double heap = static_cast<double>((heapAfter.uordblks + heapAfter.hblkhd) -
                                            (heapBefore.uordblks + heapBefore.hblkhd));
    std::printf("objects recorded: %.0f (files %d of %lld, folders %d of %lld)\n", objects,
                scanner.Statistics.FileCount, static_cast<long long>(expected.Files),
                scanner.Statistics.FolderCount - 1, static_cast<long long>(expected.Folders));
    std::printf("heap per object: %.1f bytes; peak resident growth per object: %.1f bytes\n", heap / objects,
                static_cast<double>(usage.ru_maxrss - rssBefore) * 1024.0 / objects);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const bench::TBenchTree tree(bench::TTreeShape{}.Files);
    if (tree.Root().empty()) return 1;
    g_root = tree.Root();
    const TWalkCounts expected = RunMinimalWalk(); // also warms the cache
    std::printf("tree: %lld files, %lld folders\n", static_cast<long long>(expected.Files),
                static_cast<long long>(expected.Folders));
    ReportMemory(expected);

    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each ratio whose two parts ran (--benchmark_filter may leave some out).
    for (const auto* best : {&reporter.BestReal, &reporter.BestCpu}) {
        const char* what = best == &reporter.BestReal ? "wall clock" : "processor time";
        const auto ratio = [&](const char* text, const char* numerator, const char* denominator,
                               const char* goal) {
            if (best->count(numerator) && best->count(denominator))
                std::printf("%s: %s: %.2f%s\n", what, text, best->at(numerator) / best->at(denominator),
                            goal);
        };
        ratio("scan rate / minimal walk rate", "BM_MinimalWalk", "BM_Scanner", " (goal >= 0.9)");
        ratio("scan rate / find -printf rate", "BM_Find", "BM_Scanner", " (goal > 1)");
        ratio("bare scan / in-memory walk", "BM_Scanner", "BM_InMemoryWalk", "");
        ratio("default scan / in-memory walk", "BM_DefaultScan", "BM_InMemoryWalk",
              best == &reporter.BestCpu ? " (goal <= 1.3)" : "");
        ratio("default scan / bare scan", "BM_DefaultScan", "BM_Scanner", "");
    }
    benchmark::Shutdown();
    return 0;
}

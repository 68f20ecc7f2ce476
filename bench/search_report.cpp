// The search and the HTML report on a catalog of 1,000,000 files (DEXORIN_BENCH_FILES changes
// the number): a search by one mask, a search by three masks with a size condition, and a report
// of the whole catalog, each with its objects per second. The one-mask search is set against
// `grep -c` over a file that lists the same names, one per line, in the same run; the ratio
// search time / grep time is printed at the end (goal <= 1).
//
// Catalog shape: 10 disks x 100 folders x N/1000 files; one file in eight is an .mp3.

#include "bench/RatioReporter.h"
#include "core/catalog/FileObject.h"
#include "core/report/HtmlReport.h"
#include "core/search/SearchEngine.h"
#include "core/settings/Columns.h"
#include "core/settings/MessageTable.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace dexorin {
namespace {

PFileObject g_root = nullptr;
std::int64_t g_files = 1000000;
std::string g_dir;       // temporary folder: names list, template, report
std::string g_namesFile; // one file name per line

const char* const kExtensions[] = {".mp3", ".txt", ".jpg", ".ogg", ".flac", ".pdf", ".cpp", ".png"};

void BuildCatalog()
{
    g_root = NewObject("My Catalog", okCatalog, true);
    std::ofstream names(g_namesFile);
    const std::int64_t perFolder = std::max<std::int64_t>(1, g_files / 1000);
    std::int64_t n = 0;
    char name[64];
    for (int d = 0; d < 10; ++d) {
        PFileObject disk = NewObject("Disk " + std::to_string(d), okDisk, true);
        AppendChild(g_root, disk);
        for (int f = 0; f < 100; ++f) {
            PFileObject folder = NewObject("Folder " + std::to_string(f), okFolder, true);
            AppendChild(disk, folder);
            for (std::int64_t i = 0; i < perFolder; ++i, ++n) {
                std::snprintf(name, sizeof name, "Track %07lld - Artist Name%s", static_cast<long long>(n),
                              kExtensions[n % 8]);
                PFileObject file = NewObject(name, okFile, false);
                file->Size = (n * 7919) % (8 << 20);
                file->Attributes = faArchive;
                AppendChild(folder, file);
                names << name << '\n';
            }
        }
    }
}

std::size_t Search(std::vector<std::string> masks, TConditionList conditions)
{
    TSearchEngine engine({std::move(masks), false, true}, std::move(conditions), "%m/%d/%Y");
    const TSearchStart start{g_root, "My Catalog", 1011};
    return engine.Run(start).Results.size();
}

void BM_SearchOneMask(benchmark::State& state)
{
    std::size_t found = 0;
    for (auto _ : state)
        found = Search({"*.mp3"}, {});
    state.counters["found"] = static_cast<double>(found);
    state.counters["objects_per_s"] =
        benchmark::Counter(static_cast<double>(g_files), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SearchThreeMasksAndSize(benchmark::State& state)
{
    const TSearchCondition bigger{"File Size", ckFileSize, rlMore, unMBytes, 1, "", "", "", {}};
    std::size_t found = 0;
    for (auto _ : state)
        found = Search({"*.mp3", "*.ogg", "*.flac"}, {bigger});
    state.counters["found"] = static_cast<double>(found);
    state.counters["objects_per_s"] =
        benchmark::Counter(static_cast<double>(g_files), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReportWholeCatalog(benchmark::State& state)
{
    const TMessageTable messages;
    TReportRequest request;
    request.TemplatePath = g_dir + "/template.htm";
    request.OutputPath = g_dir + "/report.htm";
    request.Title = "Benchmark";
    request.Columns = BuildColumnSet(TColumnList::Results, messages, {});
    TReportSource source;
    source.Root = g_root;
    source.RootCaption = "My Catalog";
    for (auto _ : state) {
        const Status s = WriteReport(request, source, messages);
        if (!s) state.SkipWithError(s.message().c_str());
    }
    state.counters["objects_per_s"] =
        benchmark::Counter(static_cast<double>(g_files), benchmark::Counter::kIsIterationInvariantRate);
}

double ChildCpuSeconds()
{
    struct rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_GrepCount(benchmark::State& state)
{
    // The same question as the one-mask search: names ending in ".mp3", any letter case.
    const std::string command = "grep -c -i -e '\\.mp3$' '" + g_namesFile + "' >/dev/null";
    double childCpu = 0;
    for (auto _ : state) {
        const double before = ChildCpuSeconds();
        if (std::system(command.c_str()) != 0) state.SkipWithError("grep failed");
        childCpu += ChildCpuSeconds() - before;
    }
    state.counters["child_cpu_ms"] = childCpu * 1000.0 / static_cast<double>(state.iterations());
}

BENCHMARK(BM_SearchOneMask)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_GrepCount)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_SearchThreeMasksAndSize)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->UseRealTime();
BENCHMARK(BM_ReportWholeCatalog)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

} // namespace
} // namespace dexorin

int main(int argc, char** argv)
{
    using namespace dexorin;
    benchmark::Initialize(&argc, argv);
    if (const char* files = std::getenv("DEXORIN_BENCH_FILES")) g_files = std::max(1000LL, std::atoll(files));
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/dexorin-search-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) return 1;
    g_dir = pattern;
    g_namesFile = g_dir + "/names.txt";
    std::ofstream(g_dir + "/template.htm") << "<HTML><BODY>$BD</BODY></HTML>";
    BuildCatalog();
    std::printf("catalog: %lld files\n", static_cast<long long>(g_files));

    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto* best : {&reporter.BestReal, &reporter.BestCpu}) {
        if (!best->count("BM_SearchOneMask") || !best->count("BM_GrepCount")) continue;
        const char* what = best == &reporter.BestReal ? "wall clock" : "processor time";
        std::printf("%s: one-mask search time / grep -c time: %.2f (goal <= 1)\n", what,
                    best->at("BM_SearchOneMask") / best->at("BM_GrepCount"));
    }
    FreeObjectTree(g_root);
    std::remove((g_dir + "/report.htm").c_str());
    std::remove((g_dir + "/template.htm").c_str());
    std::remove(g_namesFile.c_str());
    rmdir(g_dir.c_str());
    benchmark::Shutdown();
    return 0;
}

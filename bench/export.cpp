// The JSON and CSV exports of a scanned tree (the scan benchmark's generator, 200,000 files by
// default; DEXORIN_BENCH_FILES or DEXORIN_BENCH_TREE change it), set in the same run against
// ncdu reading its own export of the same tree. ncdu has no mode that only reads, so it reads
// and writes its export again to /dev/null (`ncdu -0 -f FILE -o /dev/null`), as the exports here
// write to /dev/null. Prints export time / ncdu time for JSON and CSV (goal for JSON <= 3).

#include "cli/Export.h"

#include "bench/RatioReporter.h"
#include "bench/scan_tree.h"
#include "core/catalog/FileObject.h"
#include "core/scan/FSScanner.h"
#include "platform/Volumes.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace dexorin {
namespace {

TCatalog g_catalog;
PFileObject g_root = nullptr;
std::string g_ncduExport; // empty when ncdu is not there

double ChildCpuSeconds()
{
    struct rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_ExportJson(benchmark::State& state)
{
    for (auto _ : state) {
        std::ofstream out("/dev/null", std::ios::binary);
        cli::ExportJson(out, g_catalog, *g_root, {"bench.zkc", false});
    }
}

void BM_ExportCsv(benchmark::State& state)
{
    for (auto _ : state) {
        std::ofstream out("/dev/null", std::ios::binary);
        cli::ExportCsv(out, *g_root);
    }
}

void BM_NcduImport(benchmark::State& state)
{
    if (g_ncduExport.empty()) {
        state.SkipWithError("ncdu not found");
        return;
    }
    const std::string command = "ncdu -0 -f '" + g_ncduExport + "' -o /dev/null >/dev/null 2>&1";
    double childCpu = 0;
    for (auto _ : state) {
        const double before = ChildCpuSeconds();
        if (std::system(command.c_str()) != 0) state.SkipWithError("ncdu failed");
        childCpu += ChildCpuSeconds() - before;
    }
    state.counters["child_cpu_ms"] = childCpu * 1000.0 / static_cast<double>(state.iterations());
}

BENCHMARK(BM_ExportJson)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_NcduImport)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();

} // namespace
} // namespace dexorin

int main(int argc, char** argv)
{
    using namespace dexorin;
    benchmark::Initialize(&argc, argv);
    const bench::TBenchTree tree(200000);
    if (tree.Root().empty()) return 1;

    TFixedVolumeTable volumes({});
    TFSScanner scanner(volumes);
    scanner.Paths = {tree.Root()};
    scanner.Options.BrowseInside = false;
    scanner.Run();
    g_root = NewObject("My Catalog", okCatalog, true);
    for (auto& item : scanner.TakeItems())
        AppendChild(g_root, item.release());
    std::printf("catalog: %d files, %d folders\n", scanner.Statistics.FileCount,
                scanner.Statistics.FolderCount);

    const std::string ncduExport = tree.Root() + ".ncdu.json";
    if (std::system(("ncdu -0 -x -o '" + ncduExport + "' '" + tree.Root() + "' >/dev/null 2>&1").c_str()) ==
        0)
        g_ncduExport = ncduExport;

    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto* best : {&reporter.BestReal, &reporter.BestCpu}) {
        if (!best->count("BM_NcduImport")) continue;
        const char* what = best == &reporter.BestReal ? "wall clock" : "processor time";
        for (const char* format : {"Json", "Csv"}) {
            const std::string name = std::string("BM_Export") + format;
            if (!best->count(name)) continue;
            std::printf("%s: export %s / ncdu reading its export: %.2f%s\n", what, format,
                        best->at(name) / best->at("BM_NcduImport"),
                        format == std::string("Json") ? " (goal <= 3)" : "");
        }
    }
    FreeObjectTree(g_root);
    std::remove(ncduExport.c_str());
    benchmark::Shutdown();
    return 0;
}

// What the desktop program's progress window costs on top of the scan it runs: adding a folder of
// 100,000 files through ScanProgressDialog (worker thread, polling timer, one queued end call,
// attaching the result) against the core's scan of the same folder on the calling thread with the
// same steps, attached the same way, side by side in one run. Goal: at most 1.1 times the core's
// time, since the window polls and never makes a round trip per file.
//
// The tree: DEXORIN_BENCH_TREE names an existing one; otherwise DEXORIN_BENCH_FILES files
// (default 100,000) are built in a temporary folder and removed at the end. Runs on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise.

#include "bench/RatioReporter.h"
#include "bench/scan_tree.h"
#include "core/browse/CatalogTree.h"
#include "gui/dialogs/ScanProgressDialog.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>

namespace {

using namespace dexorin;

std::string g_root;

// The processor time of the whole process: the scan runs on a worker thread in the window's case,
// which the benchmark's own CPU column (the calling thread's) would not see.
double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// The offscreen platform says on every window that it cannot do some things; that is no news here.
void quietPlatform(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    qt_message_output(type, context, message);
}

TScanOptions Options()
{
    return {}; // the program's defaults: descriptions and archives on
}

// Attaches a scan's objects to a fresh catalog, as the add commands do.
std::size_t Attach(TOwnedObjects items)
{
    TCatalog catalog;
    catalog.New();
    TBrowseModel model(catalog);
    TTreeNode* root = AttachNewRoot(model);
    TBrowseChange change;
    AttachScanResult(model, root, std::move(items), true, change);
    return std::size_t(catalog.Stats.FileCount);
}

void BM_CoreScan(benchmark::State& state)
{
    TFixedVolumeTable volumes({});
    std::size_t files = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double before = ProcessCpuMs();
        TScanPipeline pipeline(Options(), {});
        TFSScanner scanner(volumes);
        pipeline.Attach(scanner);
        scanner.Paths = {g_root};
        scanner.Run();
        files = Attach(scanner.TakeItems());
        cpu += ProcessCpuMs() - before;
    }
    state.counters["files"] = double(files);
    state.counters["child_cpu_ms"] = cpu;
}

void BM_ProgressWindow(benchmark::State& state)
{
    TFixedVolumeTable volumes({});
    const TMessageTable messages;
    std::size_t files = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double before = ProcessCpuMs();
        gui::ScanProgressDialog dialog({{g_root}, Options(), &volumes, {}}, messages);
        if (dialog.exec() != QDialog::Accepted) state.SkipWithError("the scan did not finish");
        files = Attach(dialog.takeItems());
        cpu += ProcessCpuMs() - before;
    }
    state.counters["files"] = double(files);
    state.counters["child_cpu_ms"] = cpu;
}

BENCHMARK(BM_CoreScan)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_ProgressWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietPlatform);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bench::TBenchTree tree(100000);
    if (tree.Root().empty()) return 1;
    g_root = tree.Root();

    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto* best : {&reporter.BestReal, &reporter.BestCpu}) {
        if (!best->count("BM_CoreScan") || !best->count("BM_ProgressWindow")) continue;
        const char* what = best == &reporter.BestReal ? "wall clock" : "processor time (whole process)";
        std::printf("%s: progress window / core scan: %.2f (goal <= 1.1)\n", what,
                    best->at("BM_ProgressWindow") / best->at("BM_CoreScan"));
    }
    benchmark::Shutdown();
    return 0;
}

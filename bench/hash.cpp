// How fast content hashes are made, side by side in one run:
//   - hashing files of 1 MiB to 1 GiB with the scanner's reader against xxhsum -H128 (XXH3, 128
//     bits) and sha256sum on the same files;
//   - a scan with hashes against the larger of the walk alone and the hashing alone (the walk and
//     the hashing overlap on two threads, so the sum should not be paid).
// The files live in DEXORIN_BENCH_DIR (default /dev/shm, a memory file system: the page cache is
// always warm there, and telling the kernel to drop pages costs nothing), as sparse files.
// Processor times are compared for the single files (the tools' counted as child processes, their
// start included); wall-clock times for the scan, whose point is the overlap.

#include "bench/RatioReporter.h"
#include "core/scan/ContentHash.h"
#include "core/scan/pipeline/ScanJob.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace dexorin;

// Folder for the sized files and the scan tree. main sets it once from DEXORIN_BENCH_DIR plus the
// process id, so two runs at the same time use different folders, and it is removed when the run
// ends.
std::string g_dir;
// Four sizes: 1 MiB, 16 MiB, 256 MiB and 1 GiB. Each is both a benchmark argument and the "/size"
// suffix that the ratio table looks up.
const std::vector<std::int64_t> kSizes = {std::int64_t{1} << 20, std::int64_t{16} << 20,
                                          std::int64_t{256} << 20, std::int64_t{1} << 30};
// Tree files are spread over folders d0 to d19 by i % 20, so f7 and f27 both land in d7.
// BM_HashingAlone rebuilds these same paths.
constexpr int kTreeFiles = 400;
constexpr std::int64_t kTreeFileSize = std::int64_t{1} << 20;

std::string FileOfSize(std::int64_t size)
{
    return g_dir + "/file-" + std::to_string(size);
}

// ftruncate gives the file its full length as a hole, with one "x" written at the middle. The
// hashers then read mostly zeros without a full write. Any failure aborts the whole process.
void MakeSparse(const std::string& path, std::int64_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::ftruncate(fd, size) != 0 || ::pwrite(fd, "x", 1, size / 2) != 1) std::abort();
    ::close(fd);
}

// Adds user and system time of the child processes that have been waited for. Tool takes the
// difference around each std::system call, because the tool's work runs in a child.
double ChildCpuSeconds()
{
    struct rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Hashes the file of size range(0) in this process. An outcome other than Done marks the benchmark
// failed, and DoNotOptimize keeps the hash from being dropped.
void Ours(benchmark::State& state, THashKind kind)
{
    const std::string path = FileOfSize(state.range(0));
    for (auto _ : state) {
        const THashResult r = HashFile(path, kind);
        if (r.Outcome != THashOutcome::Done) state.SkipWithError("hashing failed");
        benchmark::DoNotOptimize(r.Value);
    }
    // For example, 10 iterations of 16 MiB report 160 MiB processed, which gives the throughput
    // column.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Tool(benchmark::State& state, const char* tool)
{
    // The path is single-quoted for the shell, and the tool's printed hash is thrown away.
    const std::string command = std::string(tool) + " '" + FileOfSize(state.range(0)) + "' >/dev/null";
    double cpu = 0;
    for (auto _ : state) {
        const double before = ChildCpuSeconds();
        if (std::system(command.c_str()) != 0) state.SkipWithError("the tool failed");
        cpu += ChildCpuSeconds() - before;
    }
    // Average child processor time per run, in milliseconds.
    state.counters["child_cpu_ms"] = cpu * 1000.0 / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_OursXxh(benchmark::State& state)
{
    Ours(state, THashKind::Xxh128);
}
void BM_Xxhsum(benchmark::State& state)
{
    Tool(state, "xxhsum -H128");
}
void BM_OursSha(benchmark::State& state)
{
    Ours(state, THashKind::Sha256);
}
void BM_Sha256sum(benchmark::State& state)
{
    Tool(state, "sha256sum");
}

// Descriptions and archive browsing are off, so only the walk is timed, plus content hashing
// unless kind is None. Each iteration builds a fresh job.
void Scan(benchmark::State& state, THashKind kind)
{
    TFixedVolumeTable volumes({});
    TScanOptions options;
    options.DescActive = false;
    options.BrowseInside = false;
    options.ContentHashes = kind;
    for (auto _ : state) {
        TScanJob job({{g_dir + "/tree"}, options, {}}, volumes);
        job.Run();
        benchmark::DoNotOptimize(job.TakeItems());
    }
}
void BM_Walk(benchmark::State& state)
{
    Scan(state, THashKind::None);
}
void BM_ScanWithHashes(benchmark::State& state)
{
    Scan(state, THashKind::Xxh128);
}
// Hashes the same 400 files one after another on the calling thread, with no walk.
void BM_HashingAlone(benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < kTreeFiles; ++i)
            benchmark::DoNotOptimize(HashFile(
                g_dir + "/tree/d" + std::to_string(i % 20) + "/f" + std::to_string(i), THashKind::Xxh128));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const char* dir = std::getenv("DEXORIN_BENCH_DIR");
    // For example, /dev/shm/dexorin-bench-hash-1234.
    g_dir = std::string(dir ? dir : "/dev/shm") + "/dexorin-bench-hash-" + std::to_string(::getpid());
    std::filesystem::create_directories(g_dir);
    for (const std::int64_t size : kSizes)
        MakeSparse(FileOfSize(size), size);
    for (int i = 0; i < kTreeFiles; ++i) {
        const std::string folder = g_dir + "/tree/d" + std::to_string(i % 20);
        std::filesystem::create_directories(folder);
        MakeSparse(folder + "/f" + std::to_string(i), kTreeFileSize);
    }
    // Registering by hand gives one entry per size, which the library names like
    // "BM_OursXxh/16777216". The ratio lookup builds the same suffix.
    for (auto* bm : {&BM_OursXxh, &BM_Xxhsum, &BM_OursSha, &BM_Sha256sum}) {
        const char* name = bm == &BM_OursXxh   ? "BM_OursXxh"
                           : bm == &BM_Xxhsum  ? "BM_Xxhsum"
                           : bm == &BM_OursSha ? "BM_OursSha"
                                               : "BM_Sha256sum";
        for (const std::int64_t size : kSizes)
            benchmark::RegisterBenchmark(name, bm)
                ->Arg(size)
                ->Iterations(size >= (std::int64_t{256} << 20) ? 2 : 10)
                ->Unit(benchmark::kMillisecond);
    }
    for (auto [name, bm] : {std::pair{"BM_Walk", &BM_Walk}, std::pair{"BM_HashingAlone", &BM_HashingAlone},
                            std::pair{"BM_ScanWithHashes", &BM_ScanWithHashes}})
        benchmark::RegisterBenchmark(name, bm)->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond);
    TRatioReporter reporter("/iterations");
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto& cpu = reporter.BestCpu;
    const auto& real = reporter.BestReal;
    std::printf(
        "\nthroughput ratios (processor time; >= 0.95 is the goal; a tool's time includes its start)\n");
    std::printf("%12s  %16s  %16s\n", "size", "ours/xxhsum", "ours/sha256sum");
    for (const std::int64_t size : kSizes) {
        const std::string arg = "/" + std::to_string(size);
        auto ratio = [&](const char* ours, const char* tool) {
            const auto a = cpu.find(ours + arg), b = cpu.find(tool + arg);
            // The result is tool time over ours, so a value above 1 means ours used less processor
            // time. A missing entry or a non-positive time of ours prints 0.00.
            return a == cpu.end() || b == cpu.end() || a->second <= 0 ? 0.0 : b->second / a->second;
        };
        std::printf("%12lld  %16.2f  %16.2f\n", static_cast<long long>(size),
                    ratio("BM_OursXxh", "BM_Xxhsum"), ratio("BM_OursSha", "BM_Sha256sum"));
    }
    if (real.count("BM_Walk") && real.count("BM_HashingAlone") && real.count("BM_ScanWithHashes")) {
        // For example, a walk of 50 ms and hashing of 120 ms give 120, so a scan with hashes of
        // 130 ms prints 1.08.
        const double larger = std::max(real.at("BM_Walk"), real.at("BM_HashingAlone"));
        std::printf(
            "\nscan with hashes / larger of walk (%.1f ms) and hashing alone (%.1f ms): %.2f (goal <= 1.1)\n",
            real.at("BM_Walk"), real.at("BM_HashingAlone"), real.at("BM_ScanWithHashes") / larger);
    }
    // Deletes the sized files and the tree.
    std::filesystem::remove_all(g_dir);
    benchmark::Shutdown();
    return 0;
}

#pragma once
// A console reporter that also keeps the best wall-clock and processor time of each benchmark,
// so a program can print ratios between benchmarks measured side by side in the same run.
// On a shared machine the processor times are the steadier comparison. A "child_cpu_ms" counter,
// when a benchmark sets one, stands for the processor time of a child process it ran.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    // A benchmark's name is cut at the first nameEnd ("BM_Scan/iterations:1" is kept as "BM_Scan").
    explicit TRatioReporter(std::string nameEnd = "/") : m_nameEnd(std::move(nameEnd)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            const std::string name = r.benchmark_name().substr(0, r.benchmark_name().find(m_nameEnd));
            const auto child = r.counters.find("child_cpu_ms");
            const double cpu = child != r.counters.end() ? child->second.value : r.GetAdjustedCPUTime();
            Keep(BestReal, name, r.GetAdjustedRealTime());
            Keep(BestCpu, name, cpu);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> BestReal, BestCpu;

private:
    static void Keep(std::map<std::string, double>& best, const std::string& name, double t)
    {
        auto [it, fresh] = best.try_emplace(name, t);
        if (!fresh) it->second = std::min(it->second, t);
    }
    std::string m_nameEnd;
};

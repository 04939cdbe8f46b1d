#pragma once
// A program's benchmark beside its baseline, run in alternation: one
// iteration of each per round, so that the load of other work on a shared
// machine falls on both sides alike. After the rounds the median of each
// side and the ratio program / baseline are printed.
//
// FDK_BENCH_ROUNDS sets the number of rounds (5 by default); the usual
// Google Benchmark flags (--benchmark_filter ...) still apply.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

struct BenchPair {
    const char *program;
    void (*programRun)(benchmark::State &);
    const char *baseline;
    void (*baselineRun)(benchmark::State &);
};

// Keeps the real time of every run by name, besides printing it.
class BenchMedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            times[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }

    double median(const std::string &name) const
    {
        const auto it = times.find(name);
        if (it == times.end() || it->second.empty())
            return 0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    std::map<std::string, std::vector<double>> times;
};

inline int RunBenchPairs(int argc, char **argv, const std::vector<BenchPair> &pairs)
{
    const char *env = std::getenv("FDK_BENCH_ROUNDS");
    const int rounds = env && std::atoi(env) > 0 ? std::atoi(env) : 5;
    for (int round = 0; round < rounds; ++round) {
        for (const BenchPair &p : pairs) {
            benchmark::RegisterBenchmark(p.program, p.programRun)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
            benchmark::RegisterBenchmark(p.baseline, p.baselineRun)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
        }
    }
    benchmark::Initialize(&argc, argv);
    BenchMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nmedians of %d rounds (ms):\n", rounds);
    for (const BenchPair &p : pairs) {
        const double a = reporter.median(p.program), b = reporter.median(p.baseline);
        if (a > 0 && b > 0)
            std::printf("  %-24s %10.0f   %-24s %10.0f   ratio %.2f\n", p.program, a, p.baseline, b, a / b);
    }
    benchmark::Shutdown();
    return 0;
}

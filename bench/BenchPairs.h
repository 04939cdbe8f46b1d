#pragma once
// A program's benchmark beside its baseline, run in alternation: one
// iteration of each per round, so that the load of other work on a shared
// machine falls on both sides alike. After the rounds the median of each
// side and the ratio program / baseline are printed.
//
// FDK_BENCH_ROUNDS sets the number of rounds (5 by default); the usual
// Google Benchmark flags (--benchmark_filter ...) still apply. The exit code
// is 1 when the two sides of a pair wrote different results (BenchSame.h).

#include "BenchSame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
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

// A pair of any callables (sizes bound in), for RunBenchGroups.
struct BenchPairFn {
    std::string program, baseline;
    std::function<void(benchmark::State &)> programRun, baselineRun;
};

// Every round of a group runs before the next group (data that only grows:
// the smaller sizes first); everything is registered before the run, so a
// filter may pick any benchmark alone and the JSON output holds every group.
inline int RunBenchGroups(int argc, char **argv, const std::vector<std::vector<BenchPairFn>> &groups)
{
    const char *env = std::getenv("FDK_BENCH_ROUNDS");
    const int rounds = env && std::atoi(env) > 0 ? std::atoi(env) : 5;
    for (const auto &pairs : groups) {
        for (int round = 0; round < rounds; ++round) {
            for (const BenchPairFn &p : pairs) {
                for (const auto &[name, run] :
                    { std::pair { p.program, p.programRun }, { p.baseline, p.baselineRun } })
                    benchmark::RegisterBenchmark(name.c_str(), run)
                        ->Unit(benchmark::kMillisecond)
                        ->UseRealTime()
                        ->Iterations(1);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nmedians of %d rounds (ms):\n", rounds);
    for (const auto &pairs : groups) {
        for (const BenchPairFn &p : pairs) {
            const double a = reporter.median(p.program), b = reporter.median(p.baseline);
            if (a > 0 && b > 0)
                std::printf("  %-24s %10.2f   %-24s %10.2f   ratio %.2f\n", p.program.c_str(), a,
                    p.baseline.c_str(), b, a / b);
        }
    }
    benchmark::Shutdown();
    return benchsame::failed() ? 1 : 0;
}

inline int RunBenchPairs(int argc, char **argv, const std::vector<BenchPair> &pairs)
{
    std::vector<BenchPairFn> group;
    for (const BenchPair &p : pairs)
        group.push_back({ p.program, p.baseline, p.programRun, p.baselineRun });
    return RunBenchGroups(argc, argv, { group });
}

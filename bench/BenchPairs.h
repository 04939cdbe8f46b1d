#pragma once
// A program's benchmark beside its baseline, run in alternation: one
// iteration of each per round, so that the load of other work on a shared
// machine falls on both sides alike. After the rounds the median of each
// side and the ratio program / baseline are printed.
//
// FDK_BENCH_ROUNDS sets the number of rounds (5 by default); the usual
// Google Benchmark flags (--benchmark_filter ...) still apply. The exit code
// is 1 when the two sides of a pair wrote different results (BenchSame.h).
//
// The ratio of a pair is the median of its rounds' ratios, each round's
// program run against the baseline run that follows it. Every run reports
// the process's peak memory during that run as the counter "peak_MB"
// (BenchMemory.h): the heap is trimmed and the peak reset before it, so a
// side's peak is what it held at most, on top of what the process kept.

#include "BenchMemory.h"
#include "BenchSame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

// A size of the benchmark's data from the environment, or its default.
inline int BenchSize(const char *variable, int fallback)
{
    const char *v = std::getenv(variable);
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

struct BenchPair {
    const char *program;
    void (*programRun)(benchmark::State &);
    const char *baseline;
    void (*baselineRun)(benchmark::State &);
};

namespace benchmem
{

// A run wrapped so that it reports its peak memory (BenchMemory.h).
inline std::function<void(benchmark::State &)> withPeak(std::function<void(benchmark::State &)> run)
{
    return [run = std::move(run)](benchmark::State &state) {
        const Peak peak;
        run(state);
        peak.report(state);
    };
}

} // namespace benchmem

// Keeps every run in the order it ran (name, real time, peak memory),
// besides printing it.
class BenchMedianReporter : public benchmark::ConsoleReporter
{
public:
    struct Done {
        std::string name;
        double real;
        double peak;
    };

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            const auto peak = r.counters.find("peak_MB");
            done.push_back({ r.run_name.function_name, r.GetAdjustedRealTime(),
                peak == r.counters.end() ? 0.0 : double(peak->second) });
        }
        ConsoleReporter::ReportRuns(runs);
    }

    static double medianOf(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    // The medians of a pair's paired rounds: program, baseline, ratio, and
    // each side's peak memory. A program run pairs with the baseline run
    // right after it.
    struct Paired {
        double program = 0, baseline = 0, ratio = 0, programPeak = 0, baselinePeak = 0;
    };
    Paired paired(const std::string &program, const std::string &baseline) const
    {
        std::vector<double> a, b, ratio, pa, pb;
        for (size_t i = 0; i + 1 < done.size(); ++i) {
            if (done[i].name != program || done[i + 1].name != baseline || done[i + 1].real <= 0)
                continue;
            a.push_back(done[i].real);
            b.push_back(done[i + 1].real);
            ratio.push_back(done[i].real / done[i + 1].real);
            pa.push_back(done[i].peak);
            pb.push_back(done[i + 1].peak);
        }
        return { medianOf(a), medianOf(b), medianOf(ratio), medianOf(pa), medianOf(pb) };
    }

    std::vector<Done> done;
};

// A pair of any callables (sizes bound in), for RunBenchGroups.
struct BenchPairFn {
    std::string program, baseline;
    std::function<void(benchmark::State &)> programRun, baselineRun;
};

// The --benchmark_filter of the command line as a test of a benchmark's
// name: every name passes without one (or with a negative one, "-...").
inline std::function<bool(const std::string &)> BenchFilterOf(int argc, char **argv)
{
    const std::string flag = "--benchmark_filter=";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind(flag, 0) != 0)
            continue;
        const std::string pattern = a.substr(flag.size());
        if (pattern.empty() || pattern == "." || pattern == "all" || pattern[0] == '-')
            break;
        const std::regex re(pattern);
        // As the library matches it: the name with its run's suffix.
        return [re](const std::string &name) { return std::regex_search(name + "/iterations:1/real_time", re); };
    }
    return [](const std::string &) { return true; };
}

// Every round of a group runs before the next group (data that only grows:
// the smaller sizes first); everything is registered before the run, so a
// filter may pick any benchmark alone and the JSON output holds every group.
// A pair whose program the filter leaves out is not registered, unless its
// baseline is picked and no other pair of the round runs it: a baseline
// shared by several programs runs once a program that runs.
inline int RunBenchGroups(int argc, char **argv, const std::vector<std::vector<BenchPairFn>> &groups)
{
    const char *env = std::getenv("FDK_BENCH_ROUNDS");
    const int rounds = env && std::atoi(env) > 0 ? std::atoi(env) : 5;
    const auto picked = BenchFilterOf(argc, argv);
    for (const auto &pairs : groups) {
        for (int round = 0; round < rounds; ++round) {
            std::vector<std::string> baselines;
            for (const BenchPairFn &p : pairs) {
                const bool wanted = picked(p.program)
                    || (picked(p.baseline)
                        && std::find(baselines.begin(), baselines.end(), p.baseline) == baselines.end());
                if (!wanted)
                    continue;
                baselines.push_back(p.baseline);
                for (const auto &[name, run] :
                    { std::pair { p.program, p.programRun }, { p.baseline, p.baselineRun } })
                    benchmark::RegisterBenchmark(name.c_str(), benchmem::withPeak(run))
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
    std::printf("\nmedians of %d paired rounds (ms, peak MB):\n", rounds);
    for (const auto &pairs : groups) {
        for (const BenchPairFn &p : pairs) {
            const BenchMedianReporter::Paired m = reporter.paired(p.program, p.baseline);
            if (m.program > 0 && m.baseline > 0)
                std::printf("  %-24s %10.2f %7.1f   %-24s %10.2f %7.1f   ratio %.2f\n", p.program.c_str(),
                    m.program, m.programPeak, p.baseline.c_str(), m.baseline, m.baselinePeak, m.ratio);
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

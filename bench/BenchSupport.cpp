/*
 * Adds the default flags the caller left out, runs the registered benchmarks through a reporter
 * that keeps one CPU time per benchmark function, then looks up both sides of each ratio row in
 * those times. The rows can only be worked out after RunSpecifiedBenchmarks returns, so they
 * follow the console table. A missed target shows in its RESULT line alone; the exit code stays 0.
 */
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>

namespace {

// Keeps the median CPU time of every case, in nanoseconds, and prints the
// usual console table besides.
class TMedianReporter : public benchmark::ConsoleReporter
{
public:
    // Plain text: the output goes into a log and bench/RESULTS.md.
    TMedianReporter() : ConsoleReporter(OO_Tabular) {}

    std::map<std::string, double> Medians;

    void ReportRuns(const std::vector<Run> &Reports) override
    {
        ConsoleReporter::ReportRuns(Reports);
        for (const Run &run : Reports) {
            if (run.error_occurred)
                continue;
            const bool median
                = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // A single repetition has no aggregates; its one run stands.
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!median && !single)
                continue;
            // The time comes in the run's own unit: 2.5 us gives 2.5 * 1e9 / 1e6 = 2500 ns.
            const double nanoseconds = run.GetAdjustedCPUTime() * 1e9
                                       / benchmark::GetTimeUnitMultiplier(run.time_unit);
            Medians[run.run_name.function_name] = nanoseconds;
        }
    }
};

// Compares only the beginning, so "--benchmark_min_time=0.5" counts as giving
// "--benchmark_min_time".
bool HasFlag(int argc, char **argv, const char *Name)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], Name, std::strlen(Name)) == 0)
            return true;
    return false;
}

} // namespace

int RunWithRatios(int argc, char **argv, const std::vector<TRatioSpec> &Ratios)
{
    std::vector<std::string> flags(argv, argv + argc);
    if (!HasFlag(argc, argv, "--benchmark_repetitions"))
        flags.emplace_back("--benchmark_repetitions=9");
    if (!HasFlag(argc, argv, "--benchmark_enable_random_interleaving"))
        flags.emplace_back("--benchmark_enable_random_interleaving=true");
    if (!HasFlag(argc, argv, "--benchmark_report_aggregates_only"))
        flags.emplace_back("--benchmark_report_aggregates_only=true");
    if (!HasFlag(argc, argv, "--benchmark_min_time"))
        flags.emplace_back("--benchmark_min_time=0.1");
    // Pointers are taken only once flags is complete, since a later emplace_back could move the
    // strings.
    std::vector<char *> args;
    for (std::string &flag : flags)
        args.push_back(flag.data());
    int count = int(args.size());
    args.push_back(nullptr);

    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;
    TMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const TRatioSpec &row : Ratios) {
        const auto program = reporter.Medians.find(row.Program);
        const auto baseline = reporter.Medians.find(row.Baseline);
        if (program == reporter.Medians.end() || baseline == reporter.Medians.end())
            continue; // filtered out on the command line
        // Dividing both sides leaves the ratio unchanged; it only scales the figures shown and the
        // one held against MaxNanoseconds.
        const double p = program->second / row.ItemsPerIteration;
        const double b = baseline->second / row.ItemsPerIteration;
        TBenchResult result;
        result.Figure = row.Figure;
        result.Value = FormatDuration(p);
        result.Baseline = row.BaselineLabel + " " + FormatDuration(b);
        result.Ratio = p / b;
        result.Target = row.Target;
        // An infinite MaxRatio leaves the absolute limit to decide: with 1e6, 0.8 ms is met
        // whatever the ratio.
        result.Met = result.Ratio <= row.MaxRatio
                     && (row.MaxNanoseconds == 0 || p <= row.MaxNanoseconds);
        PrintResult(result);
    }
    return 0;
}

#pragma once

// Each benchmark is measured against a peer that does the same work another
// way; after the table this prints every benchmark's time as a multiple of its
// peer's (below 1: faster than the peer).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench {

class PeerRatioReporter : public benchmark::ConsoleReporter {
public:
    // Names are benchmark names with their arguments and thread counts, e.g.
    // "BM_CodingDecode/1400", "BM_QueuedLogger/threads:4".
    void compare(std::string subject, std::string peer) { pairs_.emplace_back(std::move(subject), std::move(peer)); }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With repetitions the median stands for the benchmark.
        for (const auto& run : runs) {
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median"))
                continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            if (!run.run_name.threads.empty())
                name += "/" + run.run_name.threads;
            times_[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        bool first = true;
        for (const auto& [subject, peer] : pairs_) {
            const auto s = times_.find(subject), p = times_.find(peer);
            if (s == times_.end() || p == times_.end() || p->second <= 0)
                continue;
            if (std::exchange(first, false))
                std::printf("\nreal time against the peer:\n");
            std::printf("  %-40s / %-40s = %.2f\n", subject.c_str(), peer.c_str(), s->second / p->second);
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
    std::map<std::string, double> times_;
};

// Runs the benchmarks selected on the command line with the reporter.
inline int runBenchmarks(int argc, char** argv, PeerRatioReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// Repetitions of the two sides interleaved in random order unless the command line says
// otherwise, so both see the same load of the machine; the ratio compares their medians.
inline std::vector<char*> interleavedByDefault(int argc, char** argv)
{
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> arguments(argv, argv + argc);
    const auto given = [&](std::string_view flag) {
        return std::any_of(arguments.begin(), arguments.end(),
            [&](const char* argument) { return std::string_view(argument).starts_with(flag); });
    };
    if (!given("--benchmark_repetitions"))
        arguments.push_back(repetitions);
    if (!given("--benchmark_enable_random_interleaving"))
        arguments.push_back(interleaving);
    arguments.push_back(nullptr);
    return arguments;
}

} // namespace bench

#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Console output plus, at the end, the ratio of each measured benchmark to its
// baseline of the same run (real time per iteration).
class TRatioReporter : public benchmark::ConsoleReporter
{
public:
    explicit TRatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : m_pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Aggregates of repetitions come as "name_median" and so on.
            if ((run.run_type == Run::RT_Iteration && run.iterations > 0) || run.run_type == Run::RT_Aggregate)
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nratios (measured / baseline, real time):\n");
        for (const auto& [measured, baseline] : m_pairs) {
            if (m_times.count(measured) && m_times.count(baseline) && m_times[baseline] > 0)
                std::printf("  %-40s / %-40s = %.3f\n", measured.c_str(), baseline.c_str(),
                            m_times[measured] / m_times[baseline]);
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
    std::map<std::string, double> m_times;
};

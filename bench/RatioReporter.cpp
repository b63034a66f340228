// SPDX-License-Identifier: MIT
#include "RatioReporter.h"

#include <stdexcept>

// After the base table prints, each error-free iteration run is kept under its function name, and
// only the repetition with the least CPU time survives; aggregate rows are skipped.
void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.run_type != Run::RT_Iteration || run.error_occurred)
            continue;
        // The adjusted CPU time is in the run's unit, so dividing by that unit's multiplier gives
        // seconds, e.g. 2500 ns / 1e9 = 2.5e-6 s.
        const double seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        const auto bytes = run.counters.find("bytes_per_second");
        const double rate = bytes == run.counters.end() ? 0.0 : double(bytes->second);
        const std::string name = run.run_name.function_name;
        auto [at, fresh] = figures_.try_emplace(name, Figure{seconds, rate});
        if (!fresh && seconds < at->second.seconds)
            at->second = Figure{seconds, rate};
    }
}

const RatioReporter::Figure& RatioReporter::figure(const std::string& name) const
{
    const auto at = figures_.find(name);
    if (at == figures_.end())
        throw std::out_of_range("no figure for benchmark " + name);
    return at->second;
}

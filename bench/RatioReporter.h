// SPDX-License-Identifier: MIT
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

// Prints the usual table and keeps, for every benchmark, its fastest repetition, so that the
// summary can set the figures against the baselines measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Figure {
        double seconds = 0;         // CPU time of the benchmark's thread per iteration
        double bytesPerSecond = 0;  // 0 when the benchmark counts no bytes
    };

    void ReportRuns(const std::vector<Run>& runs) override;

    // The figure of the benchmark named `name` (without repetition suffixes); throws when missing.
    const Figure& figure(const std::string& name) const;
    bool has(const std::string& name) const { return figures_.count(name) != 0; }

private:
    std::map<std::string, Figure> figures_;
};

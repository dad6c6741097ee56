#pragma once
#include <string>
#include <vector>

namespace velk::bench {

// The figures a benchmark compares: ours beside the peer's (another program doing the same work in the
// same run, or the goal where there is none) and their ratio. Each row is printed at once, and appended
// to the file named by VELK_BENCH_ROWS so that `make bench` can end with one table of every benchmark.
class BenchTable {
public:
    struct Row {
        std::string what;
        std::string ours;
        std::string peer;
        double ratio = 0;  // ours / peer
        std::string goal;  // "ratio <= 1.10", "ours < 32 MiB"; empty for a figure without a goal
        bool met = false;
    };

    static void add(const Row& row);
    // The middle value (the mean of the two middle ones for an even count); 0 for none.
    static double median(std::vector<double> values);
    // Whether per-pair ratios, in the order they were taken, settle a verdict: the 95 % interval of the median of
    // their batches' medians lies wholly on one side of the goal. Neighbouring pairs share a spell of a busy
    // machine (one lasts seconds), so the interval is taken over batches of ten, which share little, and from
    // their order alone: their spread is anything but normal.
    static bool settled(const std::vector<double>& ratios, double goal);
    // "12.3 ms", "1.24 s", "14.2 MiB"
    static std::string seconds(double value);
    static std::string mebibytes(double value);
};

}  // namespace velk::bench

/*
 * Prints each benchmark row twice, as an aligned console line and as a pipe-separated record, then
 * appends the record to the file named by VELK_BENCH_ROWS when that is set and not empty. The
 * statistics helpers work on copies. median sorts its own vector. settled takes medians of
 * consecutive batches of ten ratios, dropping any remainder, and asks whether their order-based
 * interval lies on one side of the goal.
 */
#include "BenchTable.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace velk::bench {

void BenchTable::add(const Row& row) {
    const char* verdict = row.goal.empty() ? "-" : row.met ? "met" : "MISSED";
    const std::string goal = row.goal.empty() ? "-" : row.goal;
    // snprintf cuts a record longer than 511 characters instead of writing past the buffer.
    char line[512];
    std::snprintf(line, sizeof line, "%s|%s|%s|%.2f|%s|%s", row.what.c_str(), row.ours.c_str(), row.peer.c_str(),
                  row.ratio, goal.c_str(), verdict);
    std::printf("%-40s ours %-11s peer %-11s ratio %5.2f  goal %s: %s\n", row.what.c_str(), row.ours.c_str(),
                row.peer.c_str(), row.ratio, goal.c_str(), verdict);
    std::fflush(stdout);
    if (const char* rows = std::getenv("VELK_BENCH_ROWS"); rows && *rows) std::ofstream(rows, std::ios::app) << line << '\n';
}

double BenchTable::median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool BenchTable::settled(const std::vector<double>& ratios, double goal) {
    constexpr std::size_t kBatch = 10;
    std::vector<double> batches;
    for (std::size_t start = 0; start + kBatch <= ratios.size(); start += kBatch) {
        const auto first = ratios.begin() + static_cast<std::ptrdiff_t>(start);
        batches.push_back(median({first, first + static_cast<std::ptrdiff_t>(kBatch)}));
    }
    // Fewer than ten ratios make no batch, so no verdict is settled.
    if (batches.empty()) return false;
    std::sort(batches.begin(), batches.end());
    const double count = static_cast<double>(batches.size());
    const double reach = 0.98 * std::sqrt(count);  // 1.96 standard deviations of a binomial count, halved
    const auto lower = static_cast<std::size_t>(std::max(0.0, std::floor(count / 2 - reach)));
    // With 16 batches, reach is 3.92, so lower is 4 and upper is 12: settled when batches[12] <=
    // goal or batches[4] > goal.
    const auto upper = static_cast<std::size_t>(std::min(count - 1, std::ceil(count / 2 + reach)));
    return batches[upper] <= goal || batches[lower] > goal;
}

std::string BenchTable::seconds(double value) {
    char text[32];
    // Values under a second print as milliseconds, so 0.0123 gives "12.3 ms".
    if (value < 1) {
        std::snprintf(text, sizeof text, "%.1f ms", value * 1000);
    } else {
        std::snprintf(text, sizeof text, "%.2f s", value);
    }
    return text;
}

std::string BenchTable::mebibytes(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", value);
    return text;
}

}  // namespace velk::bench

#pragma once
#include <functional>
#include <string>
#include <vector>

namespace velk::bench {

// One finished run of a program, as the operating system accounted for it.
struct ProcessRun {
    int exitCode = -1;          // -1 when it could not start or was killed
    double wallSeconds = 0;     // from fork to reaping
    double cpuSeconds = 0;      // user and system time of the program and what it waited for
    double peakMiB = 0;         // the largest resident size it reached
    std::string output;         // what it wrote on its standard output

    // Runs the program (no shell) with its standard input empty and standard error kept. With cores > 0
    // it may use only that many of the processors this process may use (the first ones). With `feed`, its standard
    // input is a pipe instead, whose writing end `feed` is given on a thread of its own; the pipe closes once it
    // returns.
    static ProcessRun run(const std::vector<std::string>& arguments, int cores = 0,
                          const std::function<void(int input)>& feed = {});
    // The processors this process may be scheduled on.
    static int availableCores();
};

}  // namespace velk::bench

/*
 * Runs a program in a child process with its standard output piped back to the parent. The child
 * can be pinned to the first N processors this process may use, and its standard input can be fed
 * from a thread. wait4 then supplies the child's processor time and peak memory.
 */
#include "ProcessRun.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace velk::bench {
namespace {

// Walks the processor numbers in order and keeps the allowed ones until `count` are taken. For
// example, allowed {2,3,5,7} with count 2 gives {2,3}.
cpu_set_t firstCores(int count) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &chosen);
            ++taken;
        }
    }
    return chosen;
}

}  // namespace

// Counts this process's affinity mask, which may be smaller than the machine.
int ProcessRun::availableCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    return CPU_COUNT(&allowed);
}

ProcessRun ProcessRun::run(const std::vector<std::string>& arguments, int cores,
                           const std::function<void(int input)>& feed) {
    // argv is built before fork, so the child allocates nothing.
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ProcessRun result;
    int pipeEnds[2];
    int inputEnds[2] = {-1, -1};
    // O_CLOEXEC keeps these ends out of the exec'd program. dup2 clears that flag on its copies,
    // so only standard input and output survive.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return result;
    if (feed && ::pipe2(inputEnds, O_CLOEXEC) != 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return result;
    }
    // The set is computed before fork, because the child makes only async-signal-safe calls.
    const cpu_set_t chosen = firstCores(cores);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls until exec: the parent may have threads.
        if (cores > 0) sched_setaffinity(0, sizeof chosen, &chosen);
        // /dev/null gives the program an immediate end of input.
        const int input = feed ? inputEnds[0] : ::open("/dev/null", O_RDONLY);
        ::dup2(input, STDIN_FILENO);
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    // The parent drops its copy of the output's writing end, or the read loop would never see end
    // of file.
    if (feed) ::close(inputEnds[0]);
    if (child < 0) {
        ::close(pipeEnds[0]);
        if (feed) ::close(inputEnds[1]);
        return result;
    }
    // The feeding thread lets input be written while output is read. Otherwise a program that
    // writes output before reading all of its input could block, and the parent with it.
    std::thread feeder;
    if (feed) {
        feeder = std::thread([&feed, input = inputEnds[1]] {
            feed(input);
            ::close(input);
        });
    }
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    if (feeder.joinable()) feeder.join();
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    // Wall time runs from before fork until after reaping.
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    result.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives MiB.
    result.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // A program killed by a signal gives -1; a failed exec gives 127.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace velk::bench

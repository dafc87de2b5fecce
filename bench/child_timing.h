#pragma once

// Measurements each in a process of its own, so that each peak memory is its own; and a
// stream that keeps nothing, for pictures encoded only to be timed.

#include <algorithm>
#include <chrono>
#include <functional>
#include <streambuf>
#include <sys/resource.h>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>

namespace ramivex::bench {

// What a child measured, and the peak resident memory of its process.
template <class Measured> struct ChildRun {
    bool reported = false; // false when the child wrote nothing back (it failed or timed out)
    Measured measured {};
    double peakMegabytes = 0.0;
};

// Forks, runs `measure` in the child (it returns a trivially copyable Measured) and reads back
// what it returned and the child's peak memory. With `mostSeconds`, a child that takes longer
// is ended by an alarm and reports nothing.
template <class Measure> auto RunInChild(Measure&& measure, unsigned mostSeconds = 0)
{
    using Measured = std::invoke_result_t<Measure&>;
    static_assert(std::is_trivially_copyable_v<Measured>);
    ChildRun<Measured> run;
    int channel[2];
    if (pipe(channel) != 0)
        return run;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        if (mostSeconds != 0)
            alarm(mostSeconds);
        const Measured measured = measure();
        const bool written = write(channel[1], &measured, sizeof measured) == sizeof measured;
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    if (child > 0 && read(channel[0], &run.measured, sizeof run.measured) == sizeof run.measured)
        run.reported = true;
    close(channel[0]);
    int status = 0;
    rusage usage {};
    if (child > 0 && wait4(child, &status, 0, &usage) == child)
        run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0; // kB on Linux
    return run;
}

inline double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Result {
    double seconds = -1.0; // negative when the work did not finish
    double peakMegabytes = 0.0;
    double slowest = 0.0; // of the runs Best took, the slowest that finished
};

// The time `work` takes in a child process, and the child's peak memory.
inline Result InChild(const std::function<void()>& work, unsigned mostSeconds = 0)
{
    const auto run = RunInChild([&work] { return Seconds(work); }, mostSeconds);
    return { run.reported ? run.measured : -1.0, run.peakMegabytes, 0.0 };
}

// The best and the slowest time of `runs` children and the largest peak among them.
inline Result Best(const std::function<void()>& work, int runs, unsigned mostSeconds = 0)
{
    Result best;
    for (int run = 0; run < runs; ++run) {
        const Result result = InChild(work, mostSeconds);
        if (result.seconds >= 0 && (best.seconds < 0 || result.seconds < best.seconds))
            best.seconds = result.seconds;
        best.slowest = std::max(best.slowest, result.seconds);
        best.peakMegabytes = std::max(best.peakMegabytes, result.peakMegabytes);
    }
    return best;
}

// A stream that counts what it is given and keeps nothing.
class CountingBuffer final : public std::streambuf {
public:
    std::streamsize bytes = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize count) override
    {
        bytes += count;
        return count;
    }

    int overflow(int c) override
    {
        ++bytes;
        return c;
    }
};

} // namespace ramivex::bench

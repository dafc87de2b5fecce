#pragma once

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ramivex {

// Exit statuses of the renderer besides the error kinds 1, 2 and 3.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 64;
inline constexpr int kExitNoInput = 66;
inline constexpr int kExitCannotWrite = 74;
// Stopped by SIGINT or SIGTERM: nothing was written.
inline constexpr int kExitInterrupted = 130;

// The text that --help prints on standard output. A usage error prints instead one line
// naming what is wrong and a line pointing to --help, on standard error.
std::string_view RendererUsage();

// The version of both programs, "1.0.0": their --version prints their name and it.
std::string_view ProgramVersion();

// What the renderer knows of where it runs.
struct RendererEnvironment {
    // Standard error is a terminal: a drawing that takes longer than `progressDelay` shows a
    // progress bar there, which is removed when the drawing ends.
    bool errIsTerminal = false;
    std::chrono::milliseconds progressDelay { 1000 };
    // Set (from a signal handler, say) to stop a long drawing: the output file is then not
    // written and no temporary file is left behind.
    const std::atomic<bool>* interrupted = nullptr;
};

// Runs the command-line renderer on `args` (without the program name), writing results to
// `out` and messages to `err`; returns the exit status: 0, an error kind (1 drawing data out
// of range, 2 missing definition, 3 fault in the definition), or one of the statuses above.
// With several definition files (into an output folder) every file is tried and the status
// is the largest of the files' statuses, so 0 only when every file was drawn; an
// interruption stops at once with kExitInterrupted.
int RunRenderer(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
    const RendererEnvironment& environment = {});

} // namespace ramivex

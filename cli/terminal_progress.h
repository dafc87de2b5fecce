#pragma once

#include "cli/render_command.h"

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace ramivex {

// A one-line progress bar on a terminal: nothing at all unless the stream is a terminal and
// the work has run longer than the environment's delay; then redrawn at most ten times a
// second, and erased by Finish (or the destructor).
class TerminalProgress {
public:
    TerminalProgress(std::ostream& err, const RendererEnvironment& environment, std::uint64_t total,
        std::string label);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // `done` of the total are finished. Returns false once the environment says the run was
    // interrupted: the work should stop. The bar is then already erased, so that the message
    // about the interruption starts on a clean line.
    bool Report(std::uint64_t done);

    bool Interrupted() const;

    void Finish();

private:
    using Clock = std::chrono::steady_clock;

    std::ostream& err_;
    const std::atomic<bool>* interrupted_;
    bool enabled_;
    std::chrono::milliseconds delay_;
    std::uint64_t total_;
    std::string label_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastDrawn_ {};
    bool shown_ = false;
};

} // namespace ramivex

#include "cli/terminal_progress.h"

#include <algorithm>
#include <cstdio>

namespace ramivex {

namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

} // namespace

TerminalProgress::TerminalProgress(std::ostream& err, const RendererEnvironment& environment,
    std::uint64_t total, std::string label)
    : err_(err)
    , interrupted_(environment.interrupted)
    , enabled_(environment.errIsTerminal)
    , delay_(environment.progressDelay)
    , total_(total)
    , label_(std::move(label))
{
}

TerminalProgress::~TerminalProgress()
{
    Finish();
}

bool TerminalProgress::Interrupted() const
{
    return interrupted_ != nullptr && interrupted_->load(std::memory_order_relaxed);
}

bool TerminalProgress::Report(std::uint64_t done)
{
    if (Interrupted()) {
        // The caller stops and says so: its message must not land on the bar's line.
        Finish();
        return false;
    }
    if (!enabled_)
        return true;
    const Clock::time_point now = Clock::now();
    if (now - start_ < delay_ || (shown_ && now - lastDrawn_ < kRedrawInterval))
        return true;
    lastDrawn_ = now;
    shown_ = true;

    const double fraction = total_ == 0
        ? 1.0
        : std::min(1.0, static_cast<double>(done) / static_cast<double>(total_));
    const int filled = static_cast<int>(fraction * kBarWidth);
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // snprintf formats with the C locale's digits only; the text holds no decimal separator
    // that a user's locale would change.
    char figures[64];
    std::snprintf(figures, sizeof figures, "%3d%%  %lld s", static_cast<int>(fraction * 100),
        static_cast<long long>(seconds));
    err_ << '\r' << label_ << " [" << std::string(static_cast<std::size_t>(filled), '#')
         << std::string(static_cast<std::size_t>(kBarWidth - filled), '-') << "] " << figures
         << std::flush;
    return true;
}

void TerminalProgress::Finish()
{
    if (!shown_)
        return;
    shown_ = false;
    // Erase the bar so that the next message starts on a clean line.
    err_ << '\r' << std::string(label_.size() + kBarWidth + 20, ' ') << '\r' << std::flush;
}

} // namespace ramivex

#include "cli/terminal_progress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>

namespace ramivex {
namespace {

// The caller prints its "interrupted" line when Report says stop: by then the bar's line is
// blank and the cursor at its start.
TEST(TerminalProgress, InterruptionErasesTheBarBeforeTheCallerStops)
{
    std::atomic<bool> interrupted { false };
    const RendererEnvironment environment { true, std::chrono::milliseconds(0), &interrupted };
    std::ostringstream err;
    TerminalProgress progress(err, environment, 100, "drawing");
    ASSERT_TRUE(progress.Report(50));
    const std::string bar = err.str();
    ASSERT_TRUE(bar.starts_with("\rdrawing [###############---------------]  50%")) << bar;

    interrupted = true;
    EXPECT_FALSE(progress.Report(60));
    const std::string erased = err.str().substr(bar.size());
    EXPECT_EQ(erased, "\r" + std::string(erased.size() - 2, ' ') + "\r");
    EXPECT_GE(erased.size(), bar.size());

    err << "interrupted\n";
    progress.Finish();
    EXPECT_TRUE(err.str().ends_with("\rinterrupted\n")) << "nothing is drawn after the stop";
}

} // namespace
} // namespace ramivex

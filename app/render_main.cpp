#include "cli/descriptor_output.h"
#include "cli/render_command.h"

#include <clocale>
#include <csignal>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Ctrl-C, a termination request or a closed terminal stops a long drawing cleanly: the
// renderer then removes its temporary file instead of leaving it behind.
std::atomic<bool> interrupted { false };
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void RequestStop(int)
{
    interrupted.store(true, std::memory_order_relaxed);
}

// Without SA_RESTART: a write blocked on a full pipe returns, so that the stop is seen. A
// hangup that the caller ignores (nohup) stays ignored.
void StopOn(int signal)
{
    struct sigaction action { };

    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;

    struct sigaction previous { };

    if (signal == SIGHUP && sigaction(SIGHUP, nullptr, &previous) == 0
        && previous.sa_handler == SIG_IGN)
        return;
    sigaction(signal, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // The decimal separator of angles follows the user's locale.
    std::setlocale(LC_ALL, "");
    // A write beyond the file size limit must fail and be reported like a full disk, not end
    // the program halfway through a temporary file.
    std::signal(SIGXFSZ, SIG_IGN);
    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
        StopOn(signal);
    std::vector<std::string> args(argv + 1, argv + argc);
    ramivex::RendererEnvironment environment;
    environment.errIsTerminal = isatty(STDERR_FILENO) == 1;
    environment.interrupted = &interrupted;
    // Standard output through a buffer that an interruption stops, even inside a write.
    ramivex::DescriptorOutput output(STDOUT_FILENO, &interrupted);
    std::streambuf* const standard = std::cout.rdbuf(&output);
    const int status = ramivex::RunRenderer(args, std::cout, std::cerr, environment);
    std::cout.flush();
    std::cout.rdbuf(standard);
    return status;
}

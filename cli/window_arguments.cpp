#include "cli/window_arguments.h"

#include "cli/render_command.h"

namespace ramivex {

namespace {

constexpr std::string_view kWindowUsage = R"(Usage: ramivex [FILE.rvl] [QT OPTIONS]
Opens the Ramivex window, in which L-system definitions are typed or opened and
drawn. FILE.rvl, the first argument when its name ends in .rvl, is loaded into
the window when it first appears; other arguments are ignored.

  -h, --help          print this text
  -V, --version       print the version
  -platform NAME, -display DISPLAY and Qt's other options are taken by Qt.

The window needs a display: DISPLAY or WAYLAND_DISPLAY set, or, to run without
one, -platform offscreen. ramivex-render draws definition files without any.
)";

} // namespace

std::string_view WindowUsage()
{
    return kWindowUsage;
}

std::optional<int> AnswerWindowQuery(
    const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h")
            out << kWindowUsage;
        else if (arg == "--version" || arg == "-V")
            out << "ramivex " << ProgramVersion() << '\n';
        else
            continue;
        out.flush();
        if (out.good())
            return kExitOk;
        err << "ramivex: cannot write standard output: the output stream failed\n";
        return kExitCannotWrite;
    }
    return std::nullopt;
}

bool HasDisplay(const std::vector<std::string>& args, const char* (*getEnv)(const char*))
{
    // Qt takes its own options with one dash or two.
    for (const std::string& arg : args) {
        const std::string_view name = std::string_view(arg).substr(arg.starts_with("--") ? 1 : 0);
        if (name == "-platform" || name == "-display")
            return true;
    }
    for (const char* variable : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY" }) {
        const char* value = getEnv(variable);
        if (value != nullptr && *value != '\0')
            return true;
    }
    return false;
}

} // namespace ramivex

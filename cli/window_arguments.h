#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ramivex {

// The text that `ramivex --help` prints.
std::string_view WindowUsage();

// Answers the window program's --help (-h) and --version (-V), which need no window and no
// display. `args` are the arguments without the program name, before Qt has seen them.
// Returns nullopt when they ask for neither: the window then opens. Otherwise the first of
// them given is answered on `out` and the exit status returned: 0, or 74 with one line on
// `err` when `out` cannot be written.
std::optional<int> AnswerWindowQuery(
    const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Whether the window can be given a display: an argument that chooses Qt's platform or
// display, or one of QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY set and not empty, as
// `getEnv` reads them. Without any, Qt would end the program with an abort of its own, so
// the window program says so in one line instead (kNoDisplayMessage) and exits with
// kExitNoDisplay.
bool HasDisplay(const std::vector<std::string>& args, const char* (*getEnv)(const char*));

inline constexpr int kExitNoDisplay = 1;
inline constexpr std::string_view kNoDisplayMessage
    = "ramivex: cannot open the window: neither DISPLAY nor WAYLAND_DISPLAY is set; "
      "run it on a desktop, or with -platform offscreen\n";

} // namespace ramivex

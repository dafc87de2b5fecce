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

} // namespace ramivex

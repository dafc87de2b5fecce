#pragma once

#include "canvas/view_picture.h"
#include "cli/render_command.h"
#include "engine/rewriting.h"

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace ramivex {

// The renderer's explore views: --whole, --size WxH, --zoom Z, --center X,Y, --antialias and
// --aliased. Any of them draws the final generation's ideal path (see ExploreView) instead of
// the designed picture, into a PNG, SVG or PDF file named by -o.
struct ViewOptions {
    bool whole = false;
    std::optional<std::pair<int, int>> size;
    std::optional<double> zoom;
    std::optional<std::pair<double, double>> centre;
    std::optional<Smoothing> smoothing;

    bool Any() const { return whole || size || zoom || centre || smoothing; }
};

// The usage lines of the view options, for --help.
std::string_view ViewOptionsUsage();

// When `name` is a view option, takes it (and its value: `inlineValue` from "--name=value",
// else the argument after `at`, which `at` then moves to) and returns true; a fault goes into
// `fault` when that is still empty. False for any other option.
bool TakeViewOption(const std::string& name, const std::optional<std::string>& inlineValue,
    const std::vector<std::string>& args, std::size_t& at, ViewOptions& view, std::string& fault);

// True when the name ends in ".pdf", in any case.
bool IsPdfName(const std::string& path);

// What is wrong with the view options given with the output name `outputPath` (empty when
// there is none); empty when nothing is.
std::string CheckViewOptions(const ViewOptions& view, const std::string& outputPath);

struct ViewFileResult {
    enum class Kind { Written, CannotWrite, Interrupted };
    Kind kind = Kind::Written;
    std::string reason; // for CannotWrite
};

// Draws the view that `view` asks for of `job` into the file `path` (PNG, SVG or PDF by its
// extension), through a temporary file renamed at the end: a failure or an interruption
// leaves the file as it was.
ViewFileResult WriteViewFile(const std::string& path, const FractalJob& job,
    const ViewOptions& view, std::ostream& err, const RendererEnvironment& environment);

} // namespace ramivex

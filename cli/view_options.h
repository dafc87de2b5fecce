#pragma once

#include "canvas/view_picture.h"
#include "cli/render_command.h"
#include "engine/definition_reader.h"
#include "engine/rewriting.h"

#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace ramivex {

// The renderer's explore views: --whole, --size WxH, --zoom Z, --center X,Y, --antialias and
// --aliased. Any of them draws the final generation's ideal path (see ExploreView) instead of
// the designed picture, as a PNG, SVG or PDF picture.
struct ViewOptions {
    bool whole = false;
    std::optional<std::pair<int, int>> size;
    std::optional<long double> zoom;
    std::optional<std::pair<long double, long double>> centre;
    std::optional<Smoothing> smoothing;
    // --line-width W: the first line's width in pixels of the whole view, its lines drawn at
    // their width.
    std::optional<double> lineWidth;
    // The definition's first line width, where it asks for lines at their width
    // (WithDefinitionWidth); --line-width replaces it. Not a view option of its own.
    std::optional<double> definitionWidth;

    bool Any() const { return whole || size || zoom || centre || smoothing || lineWidth; }
};

// The values of --size, --zoom and --center: each sets its field of `view` from the text of
// the option's value and returns what is wrong with it, empty when nothing is.
std::string SetViewSize(ViewOptions& view, const std::string& value);
std::string SetViewZoom(ViewOptions& view, const std::string& value);
std::string SetViewCentre(ViewOptions& view, const std::string& value);

// The options with the definition's view line, where it has one: --whole shows the whole view
// instead, --zoom and --center replace the line's zoom and centre, and --size draws the line's
// view at that size.
ViewOptions WithDefinitionView(ViewOptions view, const std::optional<DefinitionView>& line);

// The value of --line-width: a decimal number above 0 and up to kMostLineWidth.
std::string SetViewLineWidth(ViewOptions& view, const std::string& value);

// The options with the definition's line width where it asks for lines at their width: a width
// or width factor line, or a "!" that scales the width (DrawsWidths).
ViewOptions WithDefinitionWidth(ViewOptions view, const FractalDefinition& definition);

struct ViewFileResult {
    enum class Kind { Written, CannotWrite, Interrupted };
    Kind kind = Kind::Written;
    std::string reason; // for CannotWrite
    // For Written: whether the picture shows a line (PictureResult::ink), and whether the
    // drawing has a line anywhere, inside the view or not.
    bool ink = true;
    bool drawingHasLines = true;
};

// Draws the view that `view` asks for of `job` in `format` to `out`, with progress on `err`.
// After an interruption or a failure what was written is incomplete: the caller writes to a
// temporary file or to a stream that takes the bytes as they come.
// `rewriting` is the state built for the job, shared with the rest of the run; `info` gives a
// PDF document its title and page.
ViewFileResult WriteViewStream(std::ostream& out, PictureFormat format, const FractalJob& job,
    const Rewriting& rewriting, const ViewOptions& view, const PdfDocumentInfo& info,
    std::ostream& err, const RendererEnvironment& environment);

} // namespace ramivex

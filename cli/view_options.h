#pragma once

#include "canvas/view_picture.h"
#include "cli/render_command.h"
#include "engine/definition_reader.h"
#include "engine/rewriting.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace ramivex {

// The renderer's explore views: --whole, --size WxH, --zoom Z, --center X,Y, --anchor A,
// --antialias, --aliased, --colours scheme|path|depth, --palette NAME[:CYCLES] and
// --background COLOUR|none. Any of them draws the final generation's ideal path (see
// ExploreView) instead of the designed picture, as a PNG, SVG or PDF picture.
struct ViewOptions {
    bool whole = false;
    std::optional<std::pair<int, int>> size;
    std::optional<long double> zoom;
    std::optional<std::pair<long double, long double>> centre;
    std::string centreText; // as given, for its message
    // With an anchor (engine/explore_anchor.h) the centre is the offset of the view's centre
    // from the anchor's start, in fractions of the whole view's width and height.
    std::optional<std::vector<std::uint32_t>> anchor;
    std::optional<Smoothing> smoothing;
    // --colours and --palette; the palette alone is kept in `colours` with `by` as given.
    std::optional<ViewColours> colours;
    bool palette = false; // --palette was given
    std::optional<ViewBackground> background;
    // --line-width W: the first line's width in pixels of the whole view, its lines drawn at
    // their width.
    std::optional<double> lineWidth;
    // The definition's first line width, where it asks for lines at their width
    // (WithDefinitionWidth); --line-width replaces it. Not a view option of its own.
    std::optional<double> definitionWidth;

    bool Any() const
    {
        return whole || size || zoom || centre || anchor || smoothing || lineWidth || colours
            || background;
    }

    // The colours and background a view request takes.
    ViewColours Colours() const { return colours.value_or(ViewColours {}); }

    ViewBackground Background() const { return background.value_or(ViewBackground {}); }
};

// The values of --size, --zoom and --center: each sets its field of `view` from the text of
// the option's value and returns what is wrong with it, empty when nothing is.
std::string SetViewSize(ViewOptions& view, const std::string& value);
std::string SetViewZoom(ViewOptions& view, const std::string& value);
std::string SetViewCentre(ViewOptions& view, const std::string& value);
std::string SetViewAnchor(ViewOptions& view, const std::string& value);

// What is wrong with the view options taken together, empty when nothing is: without an
// anchor the centre is two fractions from 0 to 1.
std::string CheckViewOptions(const ViewOptions& view);

// Anchors a view deeper than kMaxViewZoom that has no anchor: the centre of the whole view
// of `view`'s size (0.5, 0.5 by default) is found in long double, as finely as the whole
// path's size allows, and the view is anchored to the deepest subtree that holds it
// (Reanchor), its centre then given from the anchor. Other views are returned as they are.
ViewOptions AnchorDeepView(const FractalJob& job, const Rewriting& rewriting, ViewOptions view);

// The view line of the view that `view` draws (the whole view for --whole).
DefinitionView DrawnView(const ViewOptions& view);

// --colours scheme|path|depth, --palette viridis|rainbow|fade[:CYCLES] (fade also
// fade:COLOUR and fade:COLOUR:CYCLES), --background COLOUR|none (COLOUR as #rrggbb or a
// name, see ColourFromText).
std::string SetViewColours(ViewOptions& view, const std::string& value);
std::string SetViewPalette(ViewOptions& view, const std::string& value);
std::string SetViewBackground(ViewOptions& view, const std::string& value);

// The options with the definition's view line, where it has one: --whole shows the whole view
// instead, --zoom and --center replace the line's zoom and centre, and --size draws the line's
// view at that size. The line's anchor goes with its centre: --center without --anchor leaves
// it out.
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

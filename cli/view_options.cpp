#include "cli/view_options.h"

#include "cli/terminal_progress.h"
#include "engine/ascii_case.h"
#include "engine/drawing_area.h"
#include "engine/explore_anchor.h"

#include <charconv>
#include <cmath>
#include <string>
#include <tuple>

namespace ramivex {

namespace {

constexpr std::pair<int, int> kDefaultSize { kDrawingWidth, kDrawingHeight };

std::optional<long double> Number(std::string_view text)
{
    long double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc {} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> Side(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range && !text.empty() && text[0] != '-')
        return kMaxPictureSide + 1;
    if (error != std::errc {} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

std::string SetViewSize(ViewOptions& view, const std::string& value)
{
    const auto x = value.find_first_of("xX");
    const std::optional<int> width
        = x == std::string::npos ? std::nullopt : Side(std::string_view(value).substr(0, x));
    const std::optional<int> height
        = x == std::string::npos ? std::nullopt : Side(std::string_view(value).substr(x + 1));
    if (!width || !height || *width < 1 || *height < 1)
        return "--size takes WIDTHxHEIGHT in pixels, such as " + std::to_string(kDrawingWidth) + 'x'
            + std::to_string(kDrawingHeight) + ": " + value;
    if (*width > kMaxPictureSide || *height > kMaxPictureSide)
        return "the picture size " + value + " is larger than 32768x32768";
    view.size = { *width, *height };
    return {};
}

std::string SetViewZoom(ViewOptions& view, const std::string& value)
{
    // Zooms beyond kMaxViewZoom are anchored to a subtree of the drawing.
    const std::optional<long double> zoom = Number(value);
    if (!zoom || !(*zoom > 0) || *zoom > kMaxAnchoredZoom)
        return "--zoom takes a number above 0 and up to 1e4000: " + value;
    view.zoom = *zoom;
    return {};
}

std::string SetViewCentre(ViewOptions& view, const std::string& value)
{
    const auto comma = value.find(',');
    const std::optional<long double> x = comma == std::string::npos
        ? std::nullopt
        : Number(std::string_view(value).substr(0, comma));
    const std::optional<long double> y = comma == std::string::npos
        ? std::nullopt
        : Number(std::string_view(value).substr(comma + 1));
    if (!x || !y || std::abs(*x) > kMaxAnchoredOffset || std::abs(*y) > kMaxAnchoredOffset)
        return "--center takes X,Y, two fractions from 0 to 1 such as 0.5,0.5: " + value;
    view.centre = { *x, *y };
    view.centreText = value;
    return {};
}

std::string SetViewAnchor(ViewOptions& view, const std::string& value)
{
    const std::optional<ViewAnchor> anchor = ConvertAnchor(value);
    if (!anchor)
        return "--anchor takes the address of a subtree, indices joined by points such as "
               "0.2.5: "
            + value;
    view.anchor = anchor->address;
    return {};
}

std::string CheckViewOptions(const ViewOptions& view)
{
    if (!view.anchor && view.centre
        && (view.centre->first < 0 || view.centre->first > 1 || view.centre->second < 0
            || view.centre->second > 1))
        return "--center takes X,Y, two fractions from 0 to 1 such as 0.5,0.5: " + view.centreText;
    return {};
}

ViewOptions AnchorDeepView(const FractalJob& job, const Rewriting& rewriting, ViewOptions view)
{
    if (view.whole || view.anchor || !view.zoom || *view.zoom <= kMaxViewZoom)
        return view;
    const auto [width, height] = view.size.value_or(kDefaultSize);
    PathBox box;
    if (WholePathBox(job, rewriting, box) != DrawOutcome::Finished)
        return view;
    const ExploreView whole = WholeView(box, width, height);
    const auto [x, y] = view.centre.value_or(std::pair { 0.5L, 0.5L });
    ExploreView shown = ZoomedView(whole, *view.zoom, x, y);
    ViewAnchor anchor;
    if (!Reanchor(job, rewriting, anchor, shown) || anchor.address.empty())
        return view;
    const Vector2 centre = AnchoredCentre(whole, shown);
    view.anchor = anchor.address;
    view.centre = { centre.x, centre.y };
    return view;
}

DefinitionView DrawnView(const ViewOptions& view)
{
    DefinitionView drawn;
    if (view.whole)
        return drawn;
    drawn.zoom = view.zoom.value_or(1.0L);
    std::tie(drawn.centreX, drawn.centreY) = view.centre.value_or(std::pair { 0.5L, 0.5L });
    if (view.anchor) {
        drawn.anchor = *view.anchor;
        if (!view.centre)
            drawn.centreX = drawn.centreY = 0;
    }
    return drawn;
}

std::string SetViewColours(ViewOptions& view, const std::string& value)
{
    const std::string lower = LowerAscii(value);
    ViewColours colours = view.Colours();
    if (lower == "scheme")
        colours.by = LineColours::Scheme;
    else if (lower == "path")
        colours.by = LineColours::Path;
    else if (lower == "depth")
        colours.by = LineColours::Depth;
    else
        return "--colours takes scheme, path or depth: " + value;
    view.colours = colours;
    return {};
}

std::string SetViewPalette(ViewOptions& view, const std::string& value)
{
    const auto fault = [&value] {
        return "--palette takes viridis, rainbow or fade, with :CYCLES (1 to "
            + std::to_string(kMostPaletteCycles)
            + "), and fade with :COLOUR to fade to, such as rainbow:3 or fade:#ff8800: " + value;
    };
    ViewColours colours = view.Colours();
    const std::string_view text = value;
    const auto colon = text.find(':');
    const std::optional<PaletteName> palette = PaletteFromText(text.substr(0, colon));
    if (!palette)
        return fault();
    colours.palette = *palette;
    colours.cycles = 1;
    bool cycled = false;
    bool faded = false;
    for (auto at = colon; at != std::string_view::npos;) {
        const auto next = text.find(':', at + 1);
        const std::string_view part = text.substr(at + 1, next - (at + 1));
        at = next;
        std::uint32_t cycles = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), cycles);
        if (error == std::errc {} && end == part.data() + part.size() && !part.empty()) {
            if (cycled || cycles < 1 || cycles > kMostPaletteCycles)
                return fault();
            colours.cycles = cycles;
            cycled = true;
            continue;
        }
        const std::optional<Colour> to = ColourFromText(part);
        if (!to || faded || *palette != PaletteName::Fade)
            return fault();
        colours.fadeTo = *to;
        faded = true;
    }
    view.colours = colours;
    view.palette = true;
    return {};
}

std::string SetViewBackground(ViewOptions& view, const std::string& value)
{
    if (LowerAscii(value) == "none") {
        view.background = ViewBackground { ViewBackground::Kind::None };
        return {};
    }
    const std::optional<Colour> colour = ColourFromText(value);
    if (!colour)
        return "--background takes a color as #rrggbb or a name (black, white, red, ...), or "
               "none for a transparent picture: "
            + value;
    view.background = ViewBackground { ViewBackground::Kind::Chosen, *colour };
    return {};
}

ViewOptions WithDefinitionView(ViewOptions view, const std::optional<DefinitionView>& line)
{
    if (!line || view.whole)
        return view;
    if (!view.zoom)
        view.zoom = line->zoom;
    if (!view.centre) {
        view.centre = { line->centreX, line->centreY };
        if (!view.anchor && !line->anchor.empty())
            view.anchor = line->anchor;
    }
    return view;
}

std::string SetViewLineWidth(ViewOptions& view, const std::string& value)
{
    const std::optional<long double> width = Number(value);
    if (!width || !(*width > 0) || *width > kMostLineWidth)
        return "--line-width takes the first line's width in pixels of the whole view, a "
               "number above 0 and up to 1000, such as 4: "
            + value;
    view.lineWidth = static_cast<double>(*width);
    return {};
}

ViewOptions WithDefinitionWidth(ViewOptions view, const FractalDefinition& definition)
{
    if (DrawsWidths(definition))
        view.definitionWidth = definition.width.value_or(1.0);
    return view;
}

ViewFileResult WriteViewStream(std::ostream& out, PictureFormat format, const FractalJob& job,
    const Rewriting& rewriting, const ViewOptions& view, const PdfDocumentInfo& info,
    std::ostream& err, const RendererEnvironment& environment)
{
    const auto [width, height] = view.size.value_or(kDefaultSize);
    const std::uint64_t length = rewriting.Length();
    PictureResult result;
    bool drawingHasLines = true;
    {
        TerminalProgress progress(err, environment, length, "drawing");
        const ProgressCallback report
            = [&progress](std::uint64_t done) { return progress.Report(done); };
        PathBox box;
        if (WholePathBox(job, rewriting, box, report) == DrawOutcome::Cancelled)
            return { ViewFileResult::Kind::Interrupted, {} };
        drawingHasLines = !box.empty;
        const ExploreView whole = WholeView(box, width, height);
        ExploreView shown = whole;
        ViewAnchor anchor;
        if (view.anchor && !view.whole) {
            // The centre from the anchor's start, its start by default.
            const auto [x, y] = view.centre.value_or(std::pair { 0.0L, 0.0L });
            anchor.address = *view.anchor;
            shown = AnchoredZoomedView(shown, view.zoom.value_or(1.0L), x, y);
        } else if (view.zoom || view.centre) {
            const auto [x, y] = view.centre.value_or(std::pair { 0.5L, 0.5L });
            shown = ZoomedView(shown, view.zoom.value_or(1.0L), x, y);
        }
        const std::optional<double> lineWidth
            = view.lineWidth ? view.lineWidth : view.definitionWidth;
        result = WriteViewPicture(out, format, job,
            { .view = shown,
                .progress = report,
                .rewriting = &rewriting,
                .colours = view.Colours(),
                .background = view.Background(),
                .lineWidth = lineWidth ? ZoomedLineWidth(*lineWidth, shown, whole) : 0,
                .anchor = anchor.address.empty() ? nullptr : &anchor },
            view.smoothing.value_or(Smoothing::Antialiased), info);
    }
    if (result.outcome == DrawOutcome::Cancelled)
        return { ViewFileResult::Kind::Interrupted, {} };
    if (!result.error.empty())
        return { ViewFileResult::Kind::CannotWrite, result.error };
    ViewFileResult written;
    written.ink = result.ink;
    written.drawingHasLines = drawingHasLines;
    return written;
}

} // namespace ramivex

#include "cli/view_options.h"

#include "cli/terminal_progress.h"
#include "engine/drawing_area.h"

#include <charconv>
#include <cmath>
#include <string>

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
    // Deeper zooms than this lose the placement of the lines in long double.
    const std::optional<long double> zoom = Number(value);
    if (!zoom || !(*zoom > 0) || *zoom > kMaxViewZoom)
        return "--zoom takes a number above 0 and up to 1e15: " + value;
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
    if (!x || !y || *x < 0 || *x > 1 || *y < 0 || *y > 1)
        return "--center takes X,Y, two fractions from 0 to 1 such as 0.5,0.5: " + value;
    view.centre = { *x, *y };
    return {};
}

ViewOptions WithDefinitionView(ViewOptions view, const std::optional<DefinitionView>& line)
{
    if (!line || view.whole)
        return view;
    if (!view.zoom)
        view.zoom = line->zoom;
    if (!view.centre)
        view.centre = { line->centreX, line->centreY };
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
        if (view.zoom || view.centre) {
            const auto [x, y] = view.centre.value_or(std::pair { 0.5L, 0.5L });
            shown = ZoomedView(shown, view.zoom.value_or(1.0L), x, y);
        }
        const std::optional<double> lineWidth
            = view.lineWidth ? view.lineWidth : view.definitionWidth;
        result = WriteViewPicture(out, format, job,
            { .view = shown,
                .progress = report,
                .rewriting = &rewriting,
                .lineWidth = lineWidth ? ZoomedLineWidth(*lineWidth, shown, whole) : 0 },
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

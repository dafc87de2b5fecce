#include "cli/view_options.h"

#include "cli/terminal_progress.h"
#include "codec/atomic_file_writer.h"

#include <charconv>
#include <cmath>

namespace ramivex {

namespace {

// Deeper zooms than this lose the placement of the lines in long double.
constexpr double kMaxZoom = 1e15;
constexpr std::pair<int, int> kDefaultSize { 1000, 650 };

constexpr std::string_view kViewUsage = R"(Explore views (instead of the designed picture; need -o):
  --whole             the whole drawing fitted into the picture, 10 pixels free
                      on every side (the default view)
  --size WxH          the picture's size in pixels, up to 32768 x 32768
                      (default 1000x650)
  --zoom Z            Z times the whole view (Z > 0)
  --center X,Y        the point the zoom centres on, as fractions 0..1 of the
                      whole view's width and height (default 0.5,0.5)
  --antialias         smooth lines (the default for these views)
  --aliased           lines without smoothing
  -o OUT.pdf          a PDF document; also -o OUT.png and -o OUT.svg
)";

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Extension(const std::string& path)
{
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    std::string extension;
    for (const char c : name.substr(dot))
        extension += Lower(c);
    return extension;
}

std::optional<double> Number(std::string_view text)
{
    double value = 0;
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

std::string SetSize(const std::string& value, ViewOptions& view)
{
    const auto x = value.find_first_of("xX");
    const std::optional<int> width
        = x == std::string::npos ? std::nullopt : Side(std::string_view(value).substr(0, x));
    const std::optional<int> height
        = x == std::string::npos ? std::nullopt : Side(std::string_view(value).substr(x + 1));
    if (!width || !height || *width < 1 || *height < 1)
        return "--size takes WIDTHxHEIGHT in pixels, such as 1000x650: " + value;
    if (*width > kMaxPictureSide || *height > kMaxPictureSide)
        return "the picture size " + value + " is larger than 32768x32768";
    view.size = { *width, *height };
    return {};
}

std::string SetZoom(const std::string& value, ViewOptions& view)
{
    const std::optional<double> zoom = Number(value);
    if (!zoom || !(*zoom > 0) || *zoom > kMaxZoom)
        return "--zoom takes a number above 0 and up to 1e15: " + value;
    view.zoom = *zoom;
    return {};
}

std::string SetCentre(const std::string& value, ViewOptions& view)
{
    const auto comma = value.find(',');
    const std::optional<double> x = comma == std::string::npos
        ? std::nullopt
        : Number(std::string_view(value).substr(0, comma));
    const std::optional<double> y = comma == std::string::npos
        ? std::nullopt
        : Number(std::string_view(value).substr(comma + 1));
    if (!x || !y || *x < 0 || *x > 1 || *y < 0 || *y > 1)
        return "--center takes X,Y, two fractions from 0 to 1 such as 0.5,0.5: " + value;
    view.centre = { *x, *y };
    return {};
}

PictureFormat FormatOf(const std::string& path)
{
    const std::string extension = Extension(path);
    return extension == ".pdf" ? PictureFormat::Pdf
        : extension == ".svg"  ? PictureFormat::Svg
                               : PictureFormat::Png;
}

} // namespace

std::string_view ViewOptionsUsage()
{
    return kViewUsage;
}

bool TakeViewOption(const std::string& name, const std::optional<std::string>& inlineValue,
    const std::vector<std::string>& args, std::size_t& at, ViewOptions& view, std::string& fault)
{
    const auto note = [&fault](std::string message) {
        if (fault.empty())
            fault = std::move(message);
    };
    if (name == "--whole" || name == "--antialias" || name == "--aliased") {
        if (inlineValue)
            note("option " + name + " takes no value");
        else if (name == "--whole")
            view.whole = true;
        else
            view.smoothing = name == "--aliased" ? Smoothing::Aliased : Smoothing::Antialiased;
        return true;
    }
    if (name != "--size" && name != "--zoom" && name != "--center")
        return false;
    std::string value;
    if (inlineValue) {
        value = *inlineValue;
    } else if (at + 1 < args.size()) {
        value = args[++at];
    } else {
        note("option " + name + " needs a value");
        return true;
    }
    note(name == "--size"      ? SetSize(value, view)
            : name == "--zoom" ? SetZoom(value, view)
                               : SetCentre(value, view));
    return true;
}

bool IsPdfName(const std::string& path)
{
    return Extension(path) == ".pdf";
}

std::string CheckViewOptions(const ViewOptions& view, const std::string& outputPath)
{
    if (!view.Any()) {
        if (IsPdfName(outputPath))
            return "a PDF document is drawn only as an explore view: add --whole or --zoom";
        return {};
    }
    if (outputPath.empty())
        return "the explore view options need -o OUT.png, OUT.svg or OUT.pdf";
    const std::string extension = Extension(outputPath);
    if (extension != ".png" && extension != ".svg" && extension != ".pdf")
        return "the output name must end in .png, .svg or .pdf: " + outputPath;
    return {};
}

ViewFileResult WriteViewFile(const std::string& path, const FractalJob& job,
    const ViewOptions& view, std::ostream& err, const RendererEnvironment& environment)
{
    AtomicFileWriter writer(path);
    if (const FileResult opened = writer.Open(); !opened.Ok())
        return { ViewFileResult::Kind::CannotWrite, opened.error };
    const auto [width, height] = view.size.value_or(kDefaultSize);
    const std::uint64_t length = GenerationLength(job.axiom, job.rules, job.iterations);
    PictureResult result;
    {
        TerminalProgress progress(err, environment, length, "drawing");
        const ProgressCallback report
            = [&progress](std::uint64_t done) { return progress.Report(done); };
        PathBox box;
        if (WholePathBox(job, box, report) == DrawOutcome::Cancelled)
            return { ViewFileResult::Kind::Interrupted, {} };
        ExploreView shown = WholeView(box, width, height);
        if (view.zoom || view.centre) {
            const auto [x, y] = view.centre.value_or(std::pair { 0.5, 0.5 });
            shown = ZoomedView(shown, view.zoom.value_or(1.0), x, y);
        }
        result = WriteViewPicture(writer.Stream(), FormatOf(path), job, shown,
            view.smoothing.value_or(Smoothing::Antialiased), report);
    }
    if (result.outcome == DrawOutcome::Cancelled)
        return { ViewFileResult::Kind::Interrupted, {} };
    if (!result.error.empty())
        return { ViewFileResult::Kind::CannotWrite, result.error };
    if (const FileResult committed = writer.Commit(); !committed.Ok())
        return { ViewFileResult::Kind::CannotWrite, committed.error };
    return {};
}

} // namespace ramivex

#include "cli/render_command.h"

#include "cli/printable_name.h"
#include "cli/terminal_progress.h"
#include "codec/atomic_file_writer.h"
#include "codec/definition_file.h"
#include "codec/file_access.h"
#include "codec/png_writer.h"
#include "codec/svg_surface.h"
#include "engine/ascii_case.h"
#include "engine/definition_reader.h"
#include "engine/drawing_area.h"
#include "engine/drawing_data.h"
#include "engine/fit.h"
#include "engine/rewriting.h"
#include "raster/bitmap.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace ramivex {

namespace {

constexpr std::string_view kProgram = "ramivex-render";

constexpr std::string_view kUsage = R"(Usage: ramivex-render [OPTIONS] FILE.rvl
Checks the L-system definition in FILE and draws its final generation.

What to do (-o and --expand may be combined):
  -o OUT.png          draw into a 1000 x 650 PNG image
  -o OUT.svg          draw into a 1000 x 650 SVG document
  --expand            print the symbols of the final generation and a newline
  --check             only check the definition and the start point; print nothing
  (none of these)     check, then print one line: the iterations, and the
                      symbols and lines of the final generation

Start point and step length, used where the definition has no origin or
displacement line (x 0..999, y 0..649, step 2 or more):
  --x0 N  --y0 N  --displacement N
  --fit               choose the start point and the largest step length with
                      which the final generation fits inside the drawing area;
                      they replace the definition's own values and the options

Alphabet and colors:
  --swap-turn         "-" turns right and "+" turns left
  --f-move            "f" moves without drawing
  --no-color-codes    digits are not allowed in the axiom and the rules
  --scheme NAME       black-on-white, white-on-black, green-on-black, or
                      colored-on-black: lime lines that the digits 0-9 recolor
                      (needs color codes); the default is colored-on-black,
                      or green-on-black with --no-color-codes

  --help              print this text
  --                  end of options: what follows is the file

Exit status: 0 done, 1 invalid drawing data (start point or step length),
2 missing definition, 3 invalid definition, 64 usage error, 66 FILE cannot be
read, 74 output cannot be written, 130 interrupted.

Examples:
  ramivex-render -o snowflake.png samples/koch-snowflake.rvl
  ramivex-render --scheme black-on-white -o dragon.svg samples/dragon-curve.rvl
  ramivex-render --x0 100 --y0 500 --displacement 4 --check mine.rvl
)";

struct Scheme {
    std::string_view name;
    Colour drawColour;
    Colour backColour;
};

// The window's schemes under their option names.
constexpr std::array<Scheme, 4> kSchemes { {
    { "black-on-white", kColourSchemes[0].drawColour, kColourSchemes[0].backColour },
    { "white-on-black", kColourSchemes[1].drawColour, kColourSchemes[1].backColour },
    { "green-on-black", kColourSchemes[2].drawColour, kColourSchemes[2].backColour },
    { "colored-on-black", kColourSchemes[3].drawColour, kColourSchemes[3].backColour },
} };

constexpr std::size_t kGreenOnBlack = 2;
constexpr std::size_t kColoredOnBlack = 3;

enum class OutputFormat { None, Png, Svg };

struct RenderRequest {
    AlphabetOptions alphabet;
    std::optional<std::size_t> scheme;
    // The texts of the three boxes of the window; an absent option is an empty box.
    std::string x0;
    std::string y0;
    std::string displacement;
    std::string outputPath;
    OutputFormat format = OutputFormat::None;
    bool check = false;
    bool expand = false;
    bool fit = false;
    bool help = false;
    std::optional<std::string> file;
};

// The format an output name asks for by its extension, compared without regard to case. As
// for definition files, a "." that begins the name does not start an extension.
OutputFormat FormatOf(std::string_view path)
{
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return OutputFormat::None;
    const std::string extension = LowerAscii(name.substr(dot));
    if (extension == ".png")
        return OutputFormat::Png;
    if (extension == ".svg")
        return OutputFormat::Svg;
    return OutputFormat::None;
}

std::optional<std::size_t> FindScheme(std::string_view name)
{
    for (std::size_t i = 0; i < kSchemes.size(); ++i) {
        if (kSchemes[i].name == name)
            return i;
    }
    return std::nullopt;
}

// An option without a value: it sets one field of the request.
struct Switch {
    std::string_view name;
    bool* field;
    bool value;
};

// Fills `request` from the arguments; returns what is wrong with them, empty when nothing is.
// Options may come in any order, a later value replaces an earlier one, and "--help" wins over
// any fault of the other arguments.
std::string ParseArguments(const std::vector<std::string>& args, RenderRequest& request)
{
    std::string fault;
    const auto note = [&fault](std::string message) {
        if (fault.empty())
            fault = std::move(message);
    };
    const auto addFile = [&](const std::string& file) {
        if (request.file)
            note("more than one definition file: " + *request.file + " and " + file);
        else
            request.file = file;
    };

    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            addFile(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }

        // "--name=value" gives the value in the same argument.
        std::string name = arg;
        std::optional<std::string> inlineValue;
        if (arg.starts_with("--")) {
            if (const auto equals = arg.find('='); equals != std::string::npos) {
                name = arg.substr(0, equals);
                inlineValue = arg.substr(equals + 1);
            }
        }

        const std::array<Switch, 7> switches { {
            { "--check", &request.check, true },
            { "--fit", &request.fit, true },
            { "--expand", &request.expand, true },
            { "--swap-turn", &request.alphabet.swapTurn, true },
            { "--f-move", &request.alphabet.fMove, true },
            { "--no-color-codes", &request.alphabet.colourCodes, false },
            { "--help", &request.help, true },
        } };
        if (const auto found = std::find_if(switches.begin(), switches.end(),
                [&name](const Switch& candidate) { return candidate.name == name; });
            found != switches.end()) {
            *found->field = found->value;
            if (inlineValue)
                note("option " + name + " takes no value");
            continue;
        }
        if (name != "-o" && name != "--scheme" && name != "--x0" && name != "--y0"
            && name != "--displacement") {
            note("unknown option " + arg);
            continue;
        }

        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            note("option " + name + " needs a value");
            continue;
        }

        if (name == "-o") {
            request.outputPath = value;
            request.format = FormatOf(value);
            if (request.format == OutputFormat::None)
                note("the output name must end in .png or .svg: " + value);
        } else if (name == "--scheme") {
            request.scheme = FindScheme(value);
            if (!request.scheme) {
                note("unknown scheme " + value
                    + " (black-on-white, white-on-black, green-on-black or colored-on-black)");
            }
        } else if (name == "--x0") {
            request.x0 = value;
        } else if (name == "--y0") {
            request.y0 = value;
        } else {
            request.displacement = value;
        }
    }

    if (!request.file)
        note("no definition file given");
    if (request.check && (request.expand || !request.outputPath.empty()))
        note("--check cannot be combined with -o or --expand");
    if (request.scheme == kColoredOnBlack && !request.alphabet.colourCodes)
        note("the scheme colored-on-black needs color codes; drop --no-color-codes");
    return fault;
}

int ReportFault(const DefinitionError& error, std::ostream& err)
{
    err << ErrorCaption(error.kind) << ": " << error.message << '\n';
    return static_cast<int>(error.kind);
}

int ReportWriteFailure(std::string_view path, std::string_view reason, std::ostream& err)
{
    err << kProgram << ": cannot write " << PrintableName(path) << ": " << reason << '\n';
    return kExitCannotWrite;
}

// The output, if any, is left as it was: the temporary file is removed with its writer.
int ReportInterrupted(std::string_view path, std::ostream& err)
{
    err << kProgram << ": interrupted";
    if (!path.empty())
        err << "; " << PrintableName(path) << " was not written";
    err << '\n';
    return kExitInterrupted;
}

std::string CountText(std::uint64_t count)
{
    if (count == std::numeric_limits<std::uint64_t>::max())
        return "more than " + std::to_string(count - 1);
    return std::to_string(count);
}

// Everything the drawing needs, once the definition and the start point are known to be good.
struct CheckedFractal {
    FractalDefinition definition;
    DrawingData data;
};

FractalJob JobOf(const CheckedFractal& fractal, const Scheme& scheme)
{
    return JobOf(fractal.definition, fractal.data.x0, fractal.data.y0, fractal.data.displacement,
        { scheme.drawColour, scheme.backColour });
}

// The output is opened before the drawing, so that a file that cannot be written is reported
// at once rather than after a long drawing.
int WritePng(const std::string& path, const FractalJob& job, std::ostream& err,
    const RendererEnvironment& environment)
{
    AtomicFileWriter writer(path);
    if (const FileResult opened = writer.Open(); !opened.Ok())
        return ReportWriteFailure(path, opened.error, err);
    Bitmap bitmap(kDrawingWidth, kDrawingHeight);
    {
        TerminalProgress progress(
            err, environment, GenerationLength(job.axiom, job.rules, job.iterations), "drawing");
        if (DrawFractal(
                bitmap, job, [&progress](std::uint64_t done) { return progress.Report(done); })
            == DrawOutcome::Cancelled) {
            return ReportInterrupted(path, err);
        }
    }
    const std::string png = EncodePng(bitmap);
    if (png.empty())
        return ReportWriteFailure(path, "the PNG encoder failed", err);
    writer.Stream().write(png.data(), static_cast<std::streamsize>(png.size()));
    if (const FileResult committed = writer.Commit(); !committed.Ok())
        return ReportWriteFailure(path, committed.error, err);
    return kExitOk;
}

// The document is streamed to a temporary file as the turtle walks, so even a drawing of
// hundreds of millions of steps never sits in memory; a failed write stops the drawing early.
int WriteSvg(const std::string& path, const FractalJob& job, std::ostream& err,
    const RendererEnvironment& environment)
{
    AtomicFileWriter writer(path);
    if (const FileResult opened = writer.Open(); !opened.Ok())
        return ReportWriteFailure(path, opened.error, err);
    std::ostream& stream = writer.Stream();
    {
        TerminalProgress progress(
            err, environment, GenerationLength(job.axiom, job.rules, job.iterations), "drawing");
        SvgSurface svg(stream, kDrawingWidth, kDrawingHeight);
        const DrawOutcome outcome = DrawFractal(svg, job, [&stream, &progress](std::uint64_t done) {
            return progress.Report(done) && stream.good();
        });
        if (outcome == DrawOutcome::Cancelled && progress.Interrupted())
            return ReportInterrupted(path, err);
        svg.Finish();
    }
    if (const FileResult committed = writer.Commit(); !committed.Ok())
        return ReportWriteFailure(path, committed.error, err);
    return kExitOk;
}

// Replaces the start point and step length of `request` by the ones that fit the drawing to
// the area. A drawing without lines, like one too large for the area, is refused with the
// window's message for it: the window's Fit then also changes nothing and draws nothing.
int FitStartAndStep(const std::string& file, const CheckedFractal& fractal, RenderRequest& request,
    std::ostream& err, const RendererEnvironment& environment)
{
    const FractalJob job = JobOf(fractal.definition);
    TerminalProgress progress(
        err, environment, GenerationLength(job.axiom, job.rules, job.iterations), "fitting");
    const Fit fit = FitToArea(job, FitArea { kDrawingWidth, kDrawingHeight, 5 },
        [&progress](std::uint64_t done) { return progress.Report(done); });
    progress.Finish();
    switch (fit.outcome) {
    case FitOutcome::Fitted:
        request.x0 = std::to_string(fit.x0);
        request.y0 = std::to_string(fit.y0);
        request.displacement = std::to_string(fit.displacement);
        return kExitOk;
    case FitOutcome::Cancelled:
        return ReportInterrupted(request.outputPath, err);
    case FitOutcome::NothingToFit:
    case FitOutcome::TooLarge:
        break;
    }
    err << kProgram << ": " << PrintableName(file) << ": " << FitMessage(fit.outcome) << '\n';
    return static_cast<int>(ErrorKind::DrawingData);
}

int Expand(const FractalDefinition& definition, std::ostream& out, std::ostream& err,
    const RendererEnvironment& environment)
{
    const auto interrupted = [&environment] {
        return environment.interrupted != nullptr
            && environment.interrupted->load(std::memory_order_relaxed);
    };
    const bool complete = ExpandGeneration(definition.axiom, definition.rules,
        definition.iterations, [&out, &interrupted](std::string_view chunk) {
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            return out.good() && !interrupted();
        });
    if (complete)
        out << '\n';
    out.flush();
    if (!complete && interrupted())
        return ReportInterrupted({}, err);
    if (!complete || !out.good())
        return ReportWriteFailure("standard output", "the output stream failed", err);
    return kExitOk;
}

int PrintSummary(const std::string& file, const FractalDefinition& definition, std::ostream& out,
    std::ostream& err)
{
    const std::uint64_t symbols
        = GenerationLength(definition.axiom, definition.rules, definition.iterations);
    const auto counts
        = GenerationSymbolCounts(definition.axiom, definition.rules, definition.iterations);
    out << PrintableName(file) << ": iterations " << definition.iterations << ", symbols "
        << CountText(symbols) << ", lines " << CountText(counts[static_cast<unsigned char>('F')])
        << '\n';
    out.flush();
    if (!out.good())
        return ReportWriteFailure("standard output", "the output stream failed", err);
    return kExitOk;
}

} // namespace

std::string_view RendererUsage()
{
    return kUsage;
}

int RunRenderer(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
    const RendererEnvironment& environment)
{
    RenderRequest request;
    const std::string fault = ParseArguments(args, request);
    if (request.help) {
        out << kUsage;
        out.flush();
        return out.good() ? kExitOk
                          : ReportWriteFailure("standard output", "the output stream failed", err);
    }
    // The fault quotes the arguments it is about.
    if (!fault.empty()) {
        err << kProgram << ": " << PrintableName(fault) << '\n' << kUsage;
        return kExitUsage;
    }
    const Scheme& scheme = kSchemes[request.scheme.value_or(
        request.alphabet.colourCodes ? kColoredOnBlack : kGreenOnBlack)];

    std::string bytes;
    if (const FileResult read = ReadFileBytes(*request.file, bytes); !read.Ok()) {
        err << kProgram << ": cannot read " << PrintableName(*request.file) << ": " << read.error
            << '\n';
        return kExitNoInput;
    }

    // The checks of the window's Draw button, in its order: the definition, then the start
    // point and step length (the definition's values replace the boxes), then the growth.
    CheckedFractal fractal;
    fractal.definition = ReadDefinition(DecodeDefinitionFile(bytes).lines, request.alphabet.fMove,
        request.alphabet.swapTurn, request.alphabet.colourCodes, GetDecimalSeparator());
    const FractalDefinition& definition = fractal.definition;
    if (definition.error.IsError())
        return ReportFault(definition.error, err);
    if (definition.originX)
        request.x0 = *definition.originX;
    if (definition.originY)
        request.y0 = *definition.originY;
    if (definition.displacement)
        request.displacement = *definition.displacement;
    // The budget is checked once: before a fit, which walks the final generation, and
    // otherwise in the Draw button's place, after the start point and step length.
    const DefinitionError budget
        = CheckRewritingBudget(definition.axiom, definition.rules, definition.iterations);
    if (request.fit) {
        if (budget.IsError())
            return ReportFault(budget, err);
        if (const int status = FitStartAndStep(*request.file, fractal, request, err, environment);
            status != kExitOk) {
            return status;
        }
    }
    fractal.data = CheckDrawingData(request.x0, request.y0, request.displacement);
    if (fractal.data.error.IsError())
        return ReportFault(fractal.data.error, err);
    if (budget.IsError())
        return ReportFault(budget, err);

    if (request.check)
        return kExitOk;
    if (request.format == OutputFormat::None && !request.expand) {
        return PrintSummary(*request.file, definition, out, err);
    }
    if (request.format != OutputFormat::None) {
        const FractalJob job = JobOf(fractal, scheme);
        const int status = request.format == OutputFormat::Png
            ? WritePng(request.outputPath, job, err, environment)
            : WriteSvg(request.outputPath, job, err, environment);
        if (status != kExitOk)
            return status;
    }
    if (request.expand)
        return Expand(definition, out, err, environment);
    return kExitOk;
}

} // namespace ramivex

#include "cli/render_command.h"

#include "cli/printable_name.h"
#include "cli/render_arguments.h"
#include "cli/terminal_progress.h"
#include "cli/view_options.h"
#include "codec/atomic_file_writer.h"
#include "codec/definition_file.h"
#include "codec/file_access.h"
#include "codec/file_names.h"
#include "codec/picture_file.h"
#include "codec/picture_format.h"
#include "codec/picture_source.h"
#include "commands/definition_text_edits.h"
#include "commands/draw_job.h"
#include "commands/symbol_hint.h"
#include "commands/task_failure.h"
#include "engine/alphabet.h"
#include "engine/branches.h"
#include "engine/colour.h"
#include "engine/definition_reader.h"
#include "engine/drawing_area.h"
#include "engine/drawing_data.h"
#include "engine/explore_anchor.h"
#include "engine/fit.h"
#include "engine/rewriting.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <tuple>
#include <utility>

namespace ramivex {

namespace {

constexpr std::string_view kProgram = "ramivex-render";

// {W} and {H} stand for the drawing area's width and height, {X} and {Y} for its last pixels.
constexpr std::string_view kUsageTemplate = R"(Usage: ramivex-render [OPTIONS] FILE.rvl
  or:  ramivex-render [OPTIONS] -o FOLDER/ FILE.rvl...
Checks the L-system definition in FILE and draws its final generation.

What to do (-o and --expand may be combined):
  -o OUT.png          draw into a {W} x {H} PNG image
  -o OUT.svg          draw into a {W} x {H} SVG document
  -o OUT.pdf          draw into a PDF document of {W} x {H} points, titled
                      with FILE's name
  -o FOLDER/          draw each FILE into FOLDER, as NAME.png for NAME.rvl, or
                      as NAME.svg or NAME.pdf with --format svg or pdf; a
                      missing FOLDER is made (not its parents)
  -o -                write the picture to standard output (needs --format)
  --output OUT        the same as -o OUT
  --format png|svg|pdf
                      the format of -o - and of -o FOLDER/ (default png)
  --paper A4|letter|WxH
                      put a PDF document's picture on a sheet of paper (WxH in
                      millimetres, such as 148x210), fitted with 10 mm margins
                      and turned to the picture's orientation
  --expand            print the symbols of the final generation and a newline
  --check             only check the definition and the start point; print
                      nothing
  (none of these)     check, then print one line: the iterations, and the
                      symbols and lines of the final generation

Start point and step length, used where the definition has no origin or
displacement line (x 0..{X}, y 0..{Y}, step 2 or more); explore views need
neither:
  --x0 N  --y0 N  --displacement N
  --seed N            draw the rules of a variable as alternatives taken at
                      random, from seed N (0..4294967295): sets or replaces the
                      seed line
  --fit               choose the start point and the largest step length with
                      which the final generation fits inside the drawing area;
                      they replace the definition's own values and the options
                      (not with the explore views, which fit by themselves)

Alphabet and colors:
  --swap-turn         "-" turns right and "+" turns left
  --f-move            "f" moves without drawing
  --no-color-codes    digits are not allowed in the axiom and the rules
  --branches          "[" and "]" save and restore the turtle (branches); the
                      axiom and each rule must be balanced
  --letters           every upper-case letter A-Z is a symbol and a variable,
                      "|" turns around and "!" thins the lines of views drawn
                      at their width; letters other than F and G draw
                      nothing unless the definition's steps = "AB" line (they
                      step as F does) or moves = "CD" line (they move as G
                      does) names them
  --scheme NAME       black-on-white, white-on-black, green-on-black, or
                      colored-on-black: lime lines that the digits 0-9 recolor
                      (needs color codes); the default is colored-on-black,
                      or green-on-black with --no-color-codes

Explore views (instead of the designed picture; need -o):
  --whole             the whole drawing fitted into the picture, 10 pixels free
                      on every side (the default view)
  --size WxH          the picture's size in pixels, up to 32768 x 32768
                      (default {W}x{H})
  --zoom Z            Z times the whole view (Z > 0)
  --center X,Y        the point the zoom centres on, as fractions 0..1 of the
                      whole view's width and height (default 0.5,0.5)
  --anchor A          measure --center from the start of the subtree at the
                      address A (such as 0.2.5), in the same fractions: the
                      view is placed as finely as the subtree is small
  Zooms go up to 1e4000; beyond 1e15 a view without --anchor is anchored to
  the deepest subtree that holds its centre.
  --antialias         smooth lines (the default for these views)
  --aliased           lines without smoothing
  --line-width W      lines at their width: the first one W pixels wide in the
                      whole view (0 < W <= 1000) and widening with the zoom,
                      each "!" (with --letters) multiplying the width by the
                      width factor; replaces the definition's width line. A
                      definition with a width line, a width factor line or a
                      "!" draws its lines at their width by itself
  --colours HOW       scheme (the scheme's colors, the default), path (a palette
                      along the path, from its first line to its last) or depth
                      (a palette by the nesting level of "[")
  --palette NAME[:CYCLES]
                      viridis (the default), rainbow or fade (the scheme's line
                      color fading to red, or to fade:COLOR); CYCLES (1 to
                      1000000) runs it through that many times
  --background COLOR  the picture's background as #rrggbb or a name (black,
                      white, red, ...), or none: a transparent PNG, an SVG or
                      PDF without a background rectangle
  Views are written as PNG, SVG (sized in pixels) and PDF, into folders and to
  standard output too; SVG and PDF documents are written as the view is drawn.
  A view line "view = zoom Z center X,Y" (or "... anchor A") in FILE draws
  its view unless these options say otherwise. FILE may be a picture that
  Ramivex wrote: it keeps its definition.

Animations (explore views frame by frame, instead of a picture; need -o):
  --animate grow      the generations from 0 to the definition's iterations,
                      each as its whole view, what each rewriting adds
                      opening between them
  --animate draw-on   the whole view of the final generation, its lines drawn
                      on in the order of the path
  --frames N          the number of frames, 1 to 100000 (default 60)
  --fps F             frames a second, 1 to 120 (default 30)
  -o OUT.webm         a WebM video (VP9); also OUT.mp4 (H.264), OUT.gif and
                      OUT.apng (animated PNG); the video's sides must be even
                      for WebM and MP4
  -o FOLDER/          the frames as PNG images FOLDER/frame-0001.png, ...
  --size, --antialias, --aliased, --colours, --palette and --background
                      (not none) as for explore views; the lines are thin

  -h, --help          print this text
  -V, --version       print the version
  --                  end of options: what follows are files

A value may also follow its option after "=", as in --x0=100, and -o its value
without a space: -oOUT.png.

Exit status: 0 done, 1 invalid drawing data (start point or step length),
2 missing definition, 3 invalid definition, 64 usage error, 66 FILE cannot be
read, 74 output cannot be written, 130 interrupted. With several files each
one is drawn, or its fault reported, and the status is the largest of theirs.

Examples:
  ramivex-render -o snowflake.png samples/koch-snowflake.rvl
  ramivex-render --scheme black-on-white -o dragon.svg samples/dragon-curve.rvl
  ramivex-render --x0 100 --y0 500 --displacement 4 --check mine.rvl
  ramivex-render --branches --letters --fit -o pictures/ samples/*.rvl
  ramivex-render --format svg -o - samples/koch-curve.rvl | gzip > koch.svgz
  ramivex-render --branches -o plant.png samples/fractal-plant.rvl
  ramivex-render --animate grow --frames 90 -o koch.webm samples/koch-curve.rvl
)";

// The usage text with the drawing area's size written in.
const std::string& Usage()
{
    static const std::string usage = [] {
        const std::pair<std::string_view, int> values[]
            = { { "{W}", kDrawingWidth }, { "{H}", kDrawingHeight }, { "{X}", kDrawingWidth - 1 },
                  { "{Y}", kDrawingHeight - 1 } };
        std::string text(kUsageTemplate);
        for (const auto& [placeholder, value] : values)
            for (std::size_t at = text.find(placeholder); at != std::string::npos;
                 at = text.find(placeholder, at))
                text.replace(at, placeholder.size(), std::to_string(value));
        return text;
    }();
    return usage;
}

constexpr std::string_view kTryHelp = "Try 'ramivex-render --help' for more information.";

// "ramivex-render: FILE:LINE:COLUMN: CAPTION: MESSAGE", without ":LINE" for a fault of no line
// and without ":COLUMN" for one that names no symbol.
int ReportFault(const std::string& file, const DefinitionError& error, std::ostream& err)
{
    err << kProgram << ": " << PrintableName(file);
    if (error.line)
        err << ':' << *error.line;
    if (error.line && error.column)
        err << ':' << *error.column;
    err << ": " << ErrorCaption(error.kind) << ": " << error.message << '\n';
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

// The reader's fault of `definition`, with the hint for the symbol it did not know.
DefinitionError WithSymbolHint(const FractalDefinition& definition)
{
    DefinitionError fault = definition.error;
    fault.message += UnknownSymbolHint(fault, HintReader::Renderer);
    return fault;
}

std::string CountText(std::uint64_t count)
{
    if (count == std::numeric_limits<std::uint64_t>::max())
        return "more than " + std::to_string(count - 1);
    return std::to_string(count);
}

// Everything the drawing needs, once the definition and the start point (which views do not
// use) are known to be good.
struct CheckedFractal {
    FractalDefinition definition;
    DrawingData data;
};

FractalJob JobOf(const CheckedFractal& fractal, const ColourScheme& scheme)
{
    return JobOf(
        fractal.definition, fractal.data.x0, fractal.data.y0, fractal.data.displacement, scheme);
}

// Where one picture goes: the file `path`, or `standardOutput` when it is set. A file is
// written through a temporary one and appears only when complete; standard output gets the
// bytes as they come.
struct PictureTarget {
    std::string path;
    std::ostream* standardOutput = nullptr;

    // The name of the target in messages.
    std::string Name() const { return standardOutput ? "standard output" : path; }
};

// Opens the file of `target`, if it is one. The output is opened before the drawing, so that
// a file that cannot be written is reported at once rather than after a long drawing.
int OpenTarget(
    const PictureTarget& target, std::optional<AtomicFileWriter>& writer, std::ostream& err)
{
    if (target.standardOutput)
        return kExitOk;
    writer.emplace(target.path);
    if (const FileResult opened = writer->Open(); !opened.Ok())
        return ReportWriteFailure(target.path, opened.error, err);
    return kExitOk;
}

// Sees that standard output took every byte.
int FlushStandardOutput(std::ostream& out, std::ostream& err)
{
    out.flush();
    if (!out.good())
        return ReportWriteFailure("standard output", "the output stream failed", err);
    return kExitOk;
}

// Puts the written file in place, or sees that standard output took every byte.
int FinishTarget(
    const PictureTarget& target, std::optional<AtomicFileWriter>& writer, std::ostream& err)
{
    if (writer) {
        if (const FileResult committed = writer->Commit(); !committed.Ok())
            return ReportWriteFailure(target.path, committed.error, err);
        return kExitOk;
    }
    return FlushStandardOutput(*target.standardOutput, err);
}

// Draws the designed picture of `job` into `target` as a PNG image, an SVG or a PDF document,
// with a progress bar on the terminal. The file is opened before the drawing (see
// WritePictureFile).
int DrawPictureInto(const PictureTarget& target, PictureFormat format, const FractalJob& job,
    const Rewriting& rewriting, const PdfDocumentInfo& info, std::ostream& err,
    const RendererEnvironment& environment)
{
    PictureDrawing picture;
    picture.type = format;
    picture.pdf = info;
    picture.width = kDrawingWidth;
    picture.height = kDrawingHeight;
    picture.job = &job;
    picture.rewriting = &rewriting;
    const PictureRunner withProgress = [&](const PictureWork& work) {
        TerminalProgress progress(err, environment, rewriting.Length(), "drawing");
        work([&progress](std::uint64_t done) { return progress.Report(done); });
    };
    const PictureFileResult result = target.standardOutput
        ? WritePicture(*target.standardOutput, picture, withProgress)
        : WritePictureFile(target.path, picture, withProgress);
    switch (result.kind) {
    case PictureFileResult::Kind::Written:
        break;
    case PictureFileResult::Kind::Cancelled:
        return ReportInterrupted(target.path, err);
    case PictureFileResult::Kind::CannotWrite:
        return ReportWriteFailure(target.Name(), result.error, err);
    }
    return target.standardOutput ? FlushStandardOutput(*target.standardOutput, err) : kExitOk;
}

// Draws the explore view that the request asks for into `target`.
int WriteView(const PictureTarget& target, PictureFormat format, const FractalJob& job,
    const Rewriting& rewriting, const ViewOptions& view, const PdfDocumentInfo& info,
    std::ostream& err, const RendererEnvironment& environment)
{
    std::optional<AtomicFileWriter> writer;
    if (const int status = OpenTarget(target, writer, err); status != kExitOk)
        return status;
    std::ostream& stream = writer ? writer->Stream() : *target.standardOutput;
    const ViewFileResult result
        = WriteViewStream(stream, format, job, rewriting, view, info, err, environment);
    switch (result.kind) {
    case ViewFileResult::Kind::Written:
        break;
    case ViewFileResult::Kind::Interrupted:
        return ReportInterrupted(target.path, err);
    case ViewFileResult::Kind::CannotWrite:
        return ReportWriteFailure(target.Name(), result.reason, err);
    }
    if (const int status = FinishTarget(target, writer, err); status != kExitOk)
        return status;
    // A view beside the curve is easily asked for, and its picture of the background alone
    // looks like a fault: the warning says what happened, and the status stays 0.
    if (!result.ink) {
        err << kProgram << ": warning: " << PrintableName(target.Name())
            << (result.drawingHasLines ? " shows no line of the drawing; the view lies beside "
                                         "it (try another --center or a smaller --zoom)"
                                       : " shows no line: the drawing has no lines")
            << '\n';
    }
    return kExitOk;
}

// Draws the animation that the request asks for into the video or the folder `path`.
int Animate(const std::string& path, const RenderRequest& request, const FractalJob& job,
    const Rewriting& rewriting, std::ostream& err, const RendererEnvironment& environment)
{
    if (request.video != VideoFormat::None) {
        if (const std::string missing = VideoEncoder::Missing(request.video); !missing.empty())
            return ReportWriteFailure(path, missing, err);
    }
    const AnimationResult result = WriteAnimation(
        path, request.video, job, rewriting, request.animation, request.view, err, environment);
    switch (result.kind) {
    case AnimationResult::Kind::Written:
        break;
    case AnimationResult::Kind::Interrupted:
        return ReportInterrupted(request.video != VideoFormat::None ? path : std::string(), err);
    case AnimationResult::Kind::CannotWrite:
        return ReportWriteFailure(result.path, result.reason, err);
    }
    return kExitOk;
}

// Replaces the start point and step length of `request` by the ones that fit the drawing to
// the area. A drawing without lines, like one too large for the area, is refused with the
// window's message for it: the window's Fit then also changes nothing and draws nothing.
int FitStartAndStep(const std::string& file, const CheckedFractal& fractal,
    const Rewriting& rewriting, RenderRequest& request, const std::string& picture,
    std::ostream& err, const RendererEnvironment& environment)
{
    const FractalJob job = JobOf(fractal.definition);
    TerminalProgress progress(err, environment, rewriting.Length(), "fitting");
    const Fit fit = FitToArea(job, rewriting, FitArea { kDrawingWidth, kDrawingHeight, 5 },
        [&progress](std::uint64_t done) { return progress.Report(done); });
    progress.Finish();
    switch (fit.outcome) {
    case FitOutcome::Fitted:
        request.x0 = std::to_string(fit.x0);
        request.y0 = std::to_string(fit.y0);
        request.displacement = std::to_string(fit.displacement);
        return kExitOk;
    case FitOutcome::Cancelled:
        return ReportInterrupted(picture, err);
    case FitOutcome::NothingToFit:
    case FitOutcome::TooLarge:
        break;
    }
    err << kProgram << ": " << PrintableName(file) << ": " << FitMessage(fit.outcome) << '\n';
    return static_cast<int>(ErrorKind::DrawingData);
}

int Expand(const Rewriting& rewriting, std::ostream& out, std::ostream& err,
    const RendererEnvironment& environment)
{
    const auto interrupted = [&environment] {
        return environment.interrupted != nullptr
            && environment.interrupted->load(std::memory_order_relaxed);
    };
    const bool complete = ExpandGeneration(rewriting, [&out, &interrupted](std::string_view chunk) {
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

int PrintSummary(const std::string& file, const FractalDefinition& definition,
    const Rewriting& rewriting, std::ostream& out, std::ostream& err)
{
    const std::uint64_t symbols = rewriting.Length();
    const auto& counts = rewriting.SymbolCounts();
    // Every symbol that steps draws a line: "F", and the letters of a steps line.
    std::uint64_t lines = 0;
    for (std::size_t byte = 0; byte < counts.size(); ++byte)
        if (definition.roles[static_cast<unsigned char>(byte)] == SymbolRole::Step)
            lines = counts[byte] > UINT64_MAX - lines ? UINT64_MAX : lines + counts[byte];
    out << PrintableName(file) << ": iterations " << definition.iterations << ", symbols "
        << CountText(symbols) << ", lines " << CountText(lines);
    if (definition.seed)
        out << ", seed " << *definition.seed;
    out << '\n';
    out.flush();
    if (!out.good())
        return ReportWriteFailure("standard output", "the output stream failed", err);
    return kExitOk;
}

// Checks and draws one definition file as the request says, into `target` when the request
// has an output; returns the file's exit status. `request` is the file's own copy: the
// definition's start point and a fit replace its values.
int RenderFile(const std::string& file, RenderRequest request, const PictureTarget& target,
    std::ostream& out, std::ostream& err, const RendererEnvironment& environment)
{
    std::string bytes;
    if (const FileResult read = ReadFileBytes(file, bytes); !read.Ok()) {
        err << kProgram << ": cannot read " << PrintableName(file) << ": " << read.error << '\n';
        return kExitNoInput;
    }

    // A picture that Ramivex wrote is drawn from the definition it keeps; another file named
    // as a picture is refused, and the rest read as definitions.
    const PictureSource picture = ReadPictureSource(bytes);
    const bool named = PictureTypeOf(file) != PictureFormat::None;
    if (named && picture.kind != PictureSource::Kind::Ramivex) {
        err << kProgram << ": " << PrintableName(file)
            << ": the picture holds no definition: only pictures that Ramivex wrote can be drawn "
               "again\n";
        return static_cast<int>(ErrorKind::MissingDefinition);
    }
    if (picture.kind == PictureSource::Kind::Ramivex)
        bytes = picture.definition;

    // The checks of the window's Draw button, in its order: the definition, then the start
    // point and step length (the definition's values replace the boxes), then the growth.
    const std::vector<std::string> lines = DecodeDefinitionFile(bytes).lines;
    CheckedFractal fractal;
    fractal.definition = ReadDefinition(lines, request.alphabet, GetDecimalSeparator());
    if (request.seed && !fractal.definition.error.IsError())
        fractal.definition.seed = request.seed;
    const FractalDefinition& definition = fractal.definition;
    if (definition.error.IsError())
        return ReportFault(file, WithSymbolHint(definition), err);
    // A view line draws its view where a picture is written, unless a fit asks for the
    // designed one; the view options say what differs.
    if (definition.view && request.output != OutputKind::None && !request.fit
        && !request.animation.kind)
        request.view = WithDefinitionView(request.view, definition.view);
    request.view = WithDefinitionWidth(request.view, definition);
    if (definition.originX)
        request.x0 = *definition.originX;
    if (definition.originY)
        request.y0 = *definition.originY;
    if (definition.displacement)
        request.displacement = *definition.displacement;
    // The rewriting state is built once, before any output is opened, and shared by the
    // budget, the counts, the fit, the drawing and the expansion; Draw builds its own the same
    // way. The budget is checked once: before a fit, which walks the final generation, and
    // otherwise in the Draw button's place, after the start point and step length.
    std::optional<Rewriting> rewriting;
    const DefinitionError built = BuildRewriting(definition, rewriting,
        request.expand ? Rewriting::Use::DrawAndExpand : Rewriting::Use::Draw);
    if (request.fit) {
        if (built.IsError())
            return ReportFault(file, built, err);
        if (const int status
            = FitStartAndStep(file, fractal, *rewriting, request, target.path, err, environment);
            status != kExitOk) {
            return status;
        }
    }
    // Views and animations draw the ideal path, which starts at its own origin with unit
    // steps: they need no start point or step length.
    if (!request.view.Any() && !request.animation.kind) {
        fractal.data = CheckDrawingData(request.x0, request.y0, request.displacement);
        if (fractal.data.error.IsError())
            return ReportFault(file, fractal.data.error, err);
    }
    if (built.IsError())
        return ReportFault(file, built, err);

    if (request.check)
        return kExitOk;
    if (request.output == OutputKind::None && !request.expand)
        return PrintSummary(file, definition, *rewriting, out, err);
    if (request.output != OutputKind::None) {
        const ColourScheme& scheme = kColourSchemes[request.scheme.value_or(
            request.alphabet.colourCodes ? kColoredOnBlack : kGreenOnBlack)];
        const FractalJob job = JobOf(fractal, scheme);
        // A PDF document is titled with the definition file's name. Every picture keeps the
        // definition, a view's with the view line of the view drawn, and the options.
        PdfDocumentInfo info { FileNamePart(file), request.paper.value_or(PdfPaper {}) };
        info.options = AlphabetArguments(request.alphabet);
        if (request.view.Any()) {
            // Zooms too deep for long double are anchored, and the picture keeps the anchor.
            request.view = AnchorDeepView(job, *rewriting, request.view);
            if (request.view.anchor && !request.view.whole && !request.view.anchor->empty()
                && !FindAnchor(job, *rewriting, { *request.view.anchor })) {
                err << kProgram << ": " << PrintableName(file) << ": the view's anchor "
                    << AnchorText({ *request.view.anchor })
                    << " names no subtree of this drawing\n";
                return kExitUsage;
            }
            info.definition
                = PictureDefinitionText(WithViewLine(lines, definition, DrawnView(request.view)));
        } else {
            info.definition = PictureDefinitionText(lines);
            info.options += (info.options.empty() ? "" : " ") + StartArguments(job);
        }
        const int status = request.animation.kind
            ? Animate(target.path, request, job, *rewriting, err, environment)
            : request.view.Any()
            ? WriteView(
                target, request.format, job, *rewriting, request.view, info, err, environment)
            : DrawPictureInto(target, request.format, job, *rewriting, info, err, environment);
        if (status != kExitOk)
            return status;
    }
    if (request.expand)
        return Expand(*rewriting, out, err, environment);
    return kExitOk;
}

// RenderFile, where memory that runs out while drawing or encoding (IsOutOfMemory) ends the
// file's run with the message of memory that runs out while its rewriting state is built; the
// output's temporary file goes with its writer, and the next file is tried.
int RenderFileWithinMemory(const std::string& file, const RenderRequest& request,
    const PictureTarget& target, std::ostream& out, std::ostream& err,
    const RendererEnvironment& environment)
{
    try {
        return RenderFile(file, request, target, out, err, environment);
    } catch (...) {
        if (!IsOutOfMemory(std::current_exception()))
            throw;
    }
    return ReportFault(file, OutOfMemoryError(), err);
}

PictureTarget TargetOf(const RenderRequest& request, const std::string& file, std::ostream& out)
{
    switch (request.output) {
    case OutputKind::None:
        return {};
    case OutputKind::File:
        return { request.outputPath };
    case OutputKind::StandardOutput:
        return { {}, &out };
    case OutputKind::Folder:
        if (request.animation.kind)
            return { request.outputPath }; // the frames' folder
        return { FolderPictureName(request.outputPath, file, request.format) };
    }
    return {};
}

// Makes a missing output folder, as mkdir does: its parent must exist. A folder that cannot
// be made is left for the pictures to report, each as it fails to be written into it.
void MakeOutputFolder(const std::string& folder)
{
    static_cast<void>(::mkdir(folder.c_str(), 0777));
}

int PrintInformation(Information information, std::ostream& out, std::ostream& err)
{
    if (information == Information::Help)
        out << Usage();
    else
        out << kProgram << ' ' << ProgramVersion() << '\n';
    out.flush();
    return out.good() ? kExitOk
                      : ReportWriteFailure("standard output", "the output stream failed", err);
}

} // namespace

std::string_view ProgramVersion()
{
    return RAMIVEX_VERSION;
}

std::string_view RendererUsage()
{
    return Usage();
}

int RunRenderer(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
    const RendererEnvironment& environment)
{
    RenderRequest request;
    const std::string fault = ParseRenderArguments(args, request);
    if (request.information != Information::None)
        return PrintInformation(request.information, out, err);
    // The fault quotes the arguments it is about.
    if (!fault.empty()) {
        err << kProgram << ": " << PrintableName(fault) << '\n' << kTryHelp << '\n';
        return kExitUsage;
    }
    if (request.output == OutputKind::Folder)
        MakeOutputFolder(request.outputPath);
    // Every file is tried, so that each fault is reported; an interruption stops them all.
    int worst = kExitOk;
    for (std::size_t i = 0; i < request.files.size(); ++i) {
        if (i > 0 && environment.interrupted != nullptr
            && environment.interrupted->load(std::memory_order_relaxed)) {
            return ReportInterrupted({}, err);
        }
        const std::string& file = request.files[i];
        const int status = RenderFileWithinMemory(
            file, request, TargetOf(request, file, out), out, err, environment);
        if (status == kExitInterrupted)
            return status;
        worst = std::max(worst, status);
    }
    return worst;
}

} // namespace ramivex

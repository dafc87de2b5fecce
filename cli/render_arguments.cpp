#include "cli/render_arguments.h"

#include "codec/file_names.h"
#include "engine/ascii_case.h"
#include "engine/definition_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <set>
#include <string_view>

namespace ramivex {

namespace {

// The names --scheme accepts, in the order of the window's colour schemes.
constexpr std::array<std::string_view, 4> kSchemeNames { "black-on-white", "white-on-black",
    "green-on-black", "colored-on-black" };

std::string SetOutput(RenderRequest& request, const std::string& value)
{
    request.outputPath = value;
    request.format = PictureFormat::None;
    request.video = VideoFormat::None;
    if (value == "-") {
        request.output = OutputKind::StandardOutput;
        return {};
    }
    if (value.ends_with('/')) {
        request.output = OutputKind::Folder;
        return {};
    }
    request.output = OutputKind::File;
    request.format = PictureTypeOf(value);
    request.video = VideoFormatOf(value);
    if (request.format == PictureFormat::None && request.video == VideoFormat::None)
        return "the output name must end in .png, .svg or .pdf: " + value;
    return {};
}

std::string SetFormat(RenderRequest& request, const std::string& value)
{
    request.formatOption = PictureFormatNamed(value);
    if (request.formatOption == PictureFormat::None)
        return "unknown format " + value + " (png, svg or pdf)";
    return {};
}

std::string SetScheme(RenderRequest& request, const std::string& value)
{
    const auto found = std::find(kSchemeNames.begin(), kSchemeNames.end(), value);
    if (found == kSchemeNames.end()) {
        request.scheme.reset();
        return "unknown scheme " + value
            + " (black-on-white, white-on-black, green-on-black or colored-on-black)";
    }
    request.scheme = static_cast<std::size_t>(found - kSchemeNames.begin());
    return {};
}

std::string SetSeed(RenderRequest& request, const std::string& value)
{
    request.seed = ConvertSeed(value);
    if (!request.seed)
        return "the seed must be a whole number from 0 to 4294967295: " + value;
    return {};
}

// The sides of a sheet that --paper WxH takes, in millimetres: room for the margins, and no
// more than the largest page PDF viewers show.
constexpr double kSmallestPaperSide = 30;
constexpr double kLargestPaperSide = 5000;

std::string SetPaper(RenderRequest& request, const std::string& value)
{
    request.paper.reset();
    const std::string name = LowerAscii(value);
    if (name == "a4") {
        request.paper = kPaperA4;
        return {};
    }
    if (name == "letter") {
        request.paper = kPaperLetter;
        return {};
    }
    const auto x = name.find('x');
    const auto side = [&](std::string_view text) {
        double millimetres = 0;
        const auto [end, error]
            = std::from_chars(text.data(), text.data() + text.size(), millimetres);
        return error == std::errc {} && end == text.data() + text.size()
                && millimetres >= kSmallestPaperSide && millimetres <= kLargestPaperSide
            ? millimetres
            : 0.0;
    };
    const double width = x == std::string::npos ? 0 : side(std::string_view(name).substr(0, x));
    const double height = x == std::string::npos ? 0 : side(std::string_view(name).substr(x + 1));
    if (width == 0 || height == 0)
        return "--paper takes A4, letter or WIDTHxHEIGHT in millimetres from 30 to 5000, such "
               "as 148x210: "
            + value;
    request.paper = PdfPaper { width * kPointsPerMillimetre, height * kPointsPerMillimetre };
    return {};
}

void Inform(RenderRequest& request, Information information)
{
    if (request.information == Information::None)
        request.information = information;
}

// One option of the command line. A new option is one more row, and a field of RenderRequest
// for it to set.
struct OptionRow {
    std::string_view name; // the long form, with its "--"
    char letter; // the short form without its "-", or '\0' for none
    bool takesValue;
    // Applies the option, with its value (empty for a switch) to the request; returns what
    // is wrong with the value, empty when nothing is.
    std::string (*apply)(RenderRequest& request, const std::string& value);
};

using Value = const std::string&;

constexpr std::array kOptions {
    OptionRow { "--output", 'o', true, SetOutput },
    OptionRow { "--format", '\0', true, SetFormat },
    OptionRow { "--expand", '\0', false,
        [](RenderRequest& r, Value) {
            r.expand = true;
            return std::string();
        } },
    OptionRow { "--check", '\0', false,
        [](RenderRequest& r, Value) {
            r.check = true;
            return std::string();
        } },
    OptionRow { "--x0", '\0', true,
        [](RenderRequest& r, Value value) {
            r.x0 = value;
            return std::string();
        } },
    OptionRow { "--y0", '\0', true,
        [](RenderRequest& r, Value value) {
            r.y0 = value;
            return std::string();
        } },
    OptionRow { "--displacement", '\0', true,
        [](RenderRequest& r, Value value) {
            r.displacement = value;
            return std::string();
        } },
    OptionRow { "--fit", '\0', false,
        [](RenderRequest& r, Value) {
            r.fit = true;
            return std::string();
        } },
    OptionRow { "--seed", '\0', true, SetSeed },
    OptionRow { "--swap-turn", '\0', false,
        [](RenderRequest& r, Value) {
            r.alphabet.swapTurn = true;
            return std::string();
        } },
    OptionRow { "--f-move", '\0', false,
        [](RenderRequest& r, Value) {
            r.alphabet.fMove = true;
            return std::string();
        } },
    OptionRow { "--no-color-codes", '\0', false,
        [](RenderRequest& r, Value) {
            r.alphabet.colourCodes = false;
            return std::string();
        } },
    OptionRow { "--branches", '\0', false,
        [](RenderRequest& r, Value) {
            r.alphabet.branches = true;
            return std::string();
        } },
    OptionRow { "--letters", '\0', false,
        [](RenderRequest& r, Value) {
            r.alphabet.letters = true;
            return std::string();
        } },
    OptionRow { "--scheme", '\0', true, SetScheme },
    OptionRow { "--paper", '\0', true, SetPaper },
    OptionRow { "--whole", '\0', false,
        [](RenderRequest& r, Value) {
            r.view.whole = true;
            return std::string();
        } },
    OptionRow { "--size", '\0', true,
        [](RenderRequest& r, Value value) { return SetViewSize(r.view, value); } },
    OptionRow { "--zoom", '\0', true,
        [](RenderRequest& r, Value value) { return SetViewZoom(r.view, value); } },
    OptionRow { "--center", '\0', true,
        [](RenderRequest& r, Value value) { return SetViewCentre(r.view, value); } },
    OptionRow { "--anchor", '\0', true,
        [](RenderRequest& r, Value value) { return SetViewAnchor(r.view, value); } },
    OptionRow { "--antialias", '\0', false,
        [](RenderRequest& r, Value) {
            r.view.smoothing = Smoothing::Antialiased;
            return std::string();
        } },
    OptionRow { "--aliased", '\0', false,
        [](RenderRequest& r, Value) {
            r.view.smoothing = Smoothing::Aliased;
            return std::string();
        } },
    OptionRow { "--line-width", '\0', true,
        [](RenderRequest& r, Value value) { return SetViewLineWidth(r.view, value); } },
    OptionRow { "--colours", '\0', true,
        [](RenderRequest& r, Value value) { return SetViewColours(r.view, value); } },
    OptionRow { "--palette", '\0', true,
        [](RenderRequest& r, Value value) { return SetViewPalette(r.view, value); } },
    OptionRow { "--background", '\0', true,
        [](RenderRequest& r, Value value) { return SetViewBackground(r.view, value); } },
    OptionRow { "--animate", '\0', true,
        [](RenderRequest& r, Value value) { return SetAnimationKind(r.animation, value); } },
    OptionRow { "--frames", '\0', true,
        [](RenderRequest& r, Value value) { return SetAnimationFrames(r.animation, value); } },
    OptionRow { "--fps", '\0', true,
        [](RenderRequest& r, Value value) { return SetAnimationFps(r.animation, value); } },
    OptionRow { "--help", 'h', false,
        [](RenderRequest& r, Value) {
            Inform(r, Information::Help);
            return std::string();
        } },
    OptionRow { "--version", 'V', false,
        [](RenderRequest& r, Value) {
            Inform(r, Information::Version);
            return std::string();
        } },
};

const OptionRow* FindLong(std::string_view name)
{
    const auto found = std::find_if(kOptions.begin(), kOptions.end(),
        [name](const OptionRow& row) { return row.name == name; });
    return found == kOptions.end() ? nullptr : &*found;
}

const OptionRow* FindShort(char letter)
{
    const auto found = std::find_if(kOptions.begin(), kOptions.end(),
        [letter](const OptionRow& row) { return row.letter != '\0' && row.letter == letter; });
    return found == kOptions.end() ? nullptr : &*found;
}

// Reads the arguments in order into `request`; the faults of single arguments go to `note`.
class ArgumentReader {
public:
    ArgumentReader(const std::vector<std::string>& args, RenderRequest& request)
        : args_(args)
        , request_(request)
    {
    }

    // The first fault of the arguments, empty for none.
    std::string Read()
    {
        bool optionsEnded = false;
        for (next_ = 0; next_ < args_.size();) {
            const std::string& arg = args_[next_++];
            if (optionsEnded || arg == "-" || !arg.starts_with("-"))
                request_.files.push_back(arg);
            else if (arg == "--")
                optionsEnded = true;
            else if (arg.starts_with("--"))
                ReadLong(arg);
            else
                ReadShort(arg);
        }
        return fault_;
    }

private:
    void Note(std::string message)
    {
        if (fault_.empty())
            fault_ = std::move(message);
    }

    // "--name" or "--name=value".
    void ReadLong(const std::string& arg)
    {
        const auto equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const OptionRow* row = FindLong(name);
        if (row == nullptr)
            return Note("unknown option " + arg);
        if (!row->takesValue) {
            // Refused before it acts, so that "--help=x" asks for no help.
            if (equals != std::string::npos)
                return Note("option " + name + " takes no value");
            Note(row->apply(request_, {}));
        } else if (equals != std::string::npos) {
            Note(row->apply(request_, arg.substr(equals + 1)));
        } else if (next_ < args_.size()) {
            Note(row->apply(request_, args_[next_++]));
        } else {
            Note("option " + name + " needs a value");
        }
    }

    // "-x", a group of switches "-xy", or a letter with its value "-oVALUE".
    void ReadShort(const std::string& arg)
    {
        for (std::size_t at = 1; at < arg.size(); ++at) {
            const OptionRow* row = FindShort(arg[at]);
            if (row == nullptr) {
                return Note(at == 1 ? "unknown option " + arg
                                    : "unknown option -" + arg.substr(at, 1) + " in " + arg);
            }
            if (!row->takesValue) {
                Note(row->apply(request_, {}));
                continue;
            }
            if (at + 1 < arg.size())
                Note(row->apply(request_, arg.substr(at + 1)));
            else if (next_ < args_.size())
                Note(row->apply(request_, args_[next_++]));
            else
                Note("option -" + arg.substr(at, 1) + " needs a value");
            return;
        }
    }

    const std::vector<std::string>& args_;
    RenderRequest& request_;
    std::size_t next_ = 0;
    std::string fault_;
};

// The faults of an animation's arguments.
std::string CheckAnimation(const RenderRequest& request)
{
    const AnimationOptions& animation = request.animation;
    if (!animation.kind) {
        if (request.output == OutputKind::File && request.video != VideoFormat::None)
            return "the video " + request.outputPath + " needs --animate grow or draw-on";
        if (animation.frames != AnimationOptions {}.frames
            || animation.fps != AnimationOptions {}.fps)
            return "--frames and --fps need --animate grow or draw-on";
        return {};
    }
    const bool toFolder = request.output == OutputKind::Folder;
    const bool toVideo = request.output == OutputKind::File && request.video != VideoFormat::None;
    if (!toFolder && !toVideo)
        return "--animate needs -o OUT.webm, OUT.mp4, OUT.gif, OUT.apng or FOLDER/ (for "
               "PNG frames)";
    if (toFolder && request.formatOption != PictureFormat::None
        && request.formatOption != PictureFormat::Png)
        return "--animate writes the frames in a folder as PNG images: drop --format";
    if (request.check)
        return "--check cannot be combined with -o or --expand";
    if (request.paper)
        return "--paper is for PDF documents: add -o OUT.pdf or --format pdf";
    if (request.files.size() > 1)
        return "--animate draws one definition file: " + request.files[0] + " and "
            + request.files[1];
    if (request.view.zoom || request.view.centre)
        return "--animate draws whole views: --zoom and --center cannot be combined with it";
    if (request.view.lineWidth)
        return "--animate draws thin lines: --line-width cannot be combined with it";
    if (request.view.background && request.view.background->kind == ViewBackground::Kind::None)
        return "--background none is for pictures: the frames of an animation are opaque";
    if (request.fit)
        return "--fit cannot be combined with --animate: an animation fits each frame by "
               "itself";
    if (request.expand)
        return "--expand cannot be combined with --animate";
    if (request.view.anchor)
        return "--animate draws whole views, which take no --anchor";
    return {};
}

// The faults of the arguments taken together, once all are read.
std::string CheckCombination(const RenderRequest& request)
{
    const auto& files = request.files;
    if (files.empty())
        return "no definition file given";
    if (request.view.palette && request.view.Colours().by == LineColours::Scheme)
        return "--palette needs --colours path or depth";
    if (std::string animation = CheckAnimation(request); !animation.empty())
        return animation;
    if (request.animation.kind)
        return {};
    if (files.size() > 1 && request.output != OutputKind::Folder)
        return "more than one definition file: " + files[0] + " and " + files[1];
    if (request.view.Any() && request.output == OutputKind::None)
        return "the explore view options need -o OUT.png, OUT.svg, OUT.pdf, FOLDER/ or -";
    if (request.formatOption != PictureFormat::None && request.output == OutputKind::None)
        return "--format needs -o OUT.png, OUT.svg, OUT.pdf, FOLDER/ or -";
    if (std::string view = CheckViewOptions(request.view); !view.empty())
        return view;
    // A fit walks the whole designed drawing for a start point and step length that views
    // do not use.
    if (request.view.Any() && request.fit)
        return "--fit cannot be combined with the explore view options: a view fits the whole "
               "drawing by itself";
    if (request.check && (request.expand || request.output != OutputKind::None))
        return "--check cannot be combined with -o or --expand";
    if (request.scheme == kColoredOnBlack && !request.alphabet.colourCodes)
        return "the scheme colored-on-black needs color codes; drop --no-color-codes";
    if (request.output == OutputKind::StandardOutput) {
        if (request.formatOption == PictureFormat::None)
            return "-o - needs --format png, svg or pdf";
        if (request.expand)
            return "-o - cannot be combined with --expand: both write to standard output";
    }
    if (request.output == OutputKind::File && request.formatOption != PictureFormat::None
        && request.formatOption != request.format) {
        return "--format " + std::string(PictureFormatName(request.formatOption))
            + " does not match the output name " + request.outputPath;
    }
    if (request.output == OutputKind::Folder && request.expand && files.size() > 1)
        return "--expand cannot be combined with more than one definition file";
    if (request.paper && request.format != PictureFormat::Pdf)
        return "--paper is for PDF documents: add -o OUT.pdf or --format pdf";
    return {};
}

// Two definitions of one name would overwrite each other's picture in an output folder.
std::string CheckFolderNames(const RenderRequest& request)
{
    std::set<std::string> seen;
    for (std::size_t i = 0; i < request.files.size(); ++i) {
        const std::string picture
            = FolderPictureName(request.outputPath, request.files[i], request.format);
        if (seen.insert(picture).second)
            continue;
        const auto first = std::find_if(
            request.files.begin(), request.files.end(), [&](const std::string& file) {
                return FolderPictureName(request.outputPath, file, request.format) == picture;
            });
        return *first + " and " + request.files[i] + " would both be drawn into " + picture;
    }
    return {};
}

} // namespace

std::string FolderPictureName(
    const std::string& folder, const std::string& file, PictureFormat format)
{
    const auto slash = file.rfind('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    name.resize(name.size() - FileExtension(name).size());
    return folder + name + "." + std::string(PictureFormatName(format));
}

std::string ParseRenderArguments(const std::vector<std::string>& args, RenderRequest& request)
{
    std::string fault = ArgumentReader(args, request).Read();
    if (request.output == OutputKind::StandardOutput || request.output == OutputKind::Folder) {
        request.format = request.formatOption == PictureFormat::None ? PictureFormat::Png
                                                                     : request.formatOption;
    }
    if (fault.empty())
        fault = CheckCombination(request);
    if (fault.empty() && request.output == OutputKind::Folder && !request.animation.kind)
        fault = CheckFolderNames(request);
    return fault;
}

} // namespace ramivex

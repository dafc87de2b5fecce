/*
 * Turns the text of the animation options into settings and writes the finished animation, either
 * as one video file or as a series of numbered PNG pictures. Each setter checks its text, stores
 * the value and returns an empty string, or returns the message to show and leaves the setting as
 * it was. WriteAnimation draws from one AnimationFrames object in both cases and passes
 * interruptions on through one TerminalProgress. An output file is opened, filled and then
 * committed, and an interruption or error returns before that file's commit.
 */
#include "cli/animation_options.h"

#include "canvas/animation_video.h"
#include "cli/terminal_progress.h"
#include "codec/atomic_file_writer.h"
#include "codec/png_rows.h"
#include "engine/drawing_area.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace ramivex {

namespace {

std::optional<int> Whole(std::string_view text, int low, int high)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "12x" stops at the x and "" has no digits, so both fail,
    // as does a value too large for an int. from_chars skips no spaces and takes no plus sign, so
    // " 5" and "+5" fail too.
    if (error != std::errc {} || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// `path` is the file that failed, which for a PNG series is the single frame's name and not the
// folder.
AnimationResult CannotWrite(const std::string& path, std::string reason)
{
    return { AnimationResult::Kind::CannotWrite, path, std::move(reason) };
}

} // namespace

std::string SetAnimationKind(AnimationOptions& animation, const std::string& value)
{
    if (value == "grow")
        animation.kind = AnimationKind::Grow;
    else if (value == "draw-on")
        animation.kind = AnimationKind::DrawOn;
    else
        return "--animate takes grow or draw-on: " + value;
    return {};
}

std::string SetAnimationFrames(AnimationOptions& animation, const std::string& value)
{
    const std::optional<int> frames = Whole(value, 1, kMostFrames);
    if (!frames)
        return "--frames takes a whole number from 1 to " + std::to_string(kMostFrames) + ": "
            + value;
    animation.frames = *frames;
    return {};
}

std::string SetAnimationFps(AnimationOptions& animation, const std::string& value)
{
    const std::optional<int> fps = Whole(value, 1, kMostFps);
    if (!fps)
        return "--fps takes a whole number from 1 to " + std::to_string(kMostFps) + ": " + value;
    animation.fps = *fps;
    return {};
}

// `index` counts from 0 but names count from 1, and `folder` is put in front as it stands, so it
// must bring its own separator.
std::string FrameFileName(const std::string& folder, int index, int frames)
{
    // At least four digits, more when the frame count needs them, so names sort in frame order:
    // index 0 of 12 gives frame-0001.png, of 12000 frame-00001.png.
    const int digits = std::max(4, static_cast<int>(std::to_string(frames).size()));
    std::string number = std::to_string(index + 1);
    number.insert(
        0, static_cast<std::size_t>(std::max(0, digits - static_cast<int>(number.size()))), '0');
    return folder + "frame-" + number + ".png";
}

AnimationResult WriteAnimation(const std::string& path, VideoFormat format, const FractalJob& job,
    const Rewriting& rewriting, const AnimationOptions& animation, const ViewOptions& view,
    std::ostream& err, const RendererEnvironment& environment)
{
    const auto [width, height] = view.size.value_or(std::pair { kDrawingWidth, kDrawingHeight });
    AnimationFrames frames(job, rewriting,
        { animation.kind.value_or(AnimationKind::Grow), width, height, animation.frames,
            view.smoothing.value_or(Smoothing::Antialiased), UsableCores(), 1, view.Colours(),
            view.Background() });
    TerminalProgress progress(
        err, environment, static_cast<std::uint64_t>(animation.frames), "animating");
    const auto interrupted = [] {
        return AnimationResult { AnimationResult::Kind::Interrupted, {}, {} };
    };

    if (format != VideoFormat::None) {
        AtomicFileWriter video(path);
        if (const FileResult opened = video.Open(); !opened.Ok())
            return CannotWrite(path, opened.error);
        // Frames count as done when their drawing starts; their drawings hear the interruption.
        const AnimationVideoResult written = WriteAnimationVideo(video.Stream(), format, frames,
            animation.fps, [&progress](std::uint64_t done) { return progress.Report(done); });
        // Tested before the error text, so a cancelled video is reported as interrupted even if an
        // error was set.
        if (written.outcome == DrawOutcome::Cancelled)
            return interrupted();
        if (!written.error.empty())
            return CannotWrite(path, written.error);
        if (const FileResult committed = video.Commit(); !committed.Ok())
            return CannotWrite(path, committed.error);
        return {};
    }
    // A frame's drawings hear the interruption too.
    const ProgressCallback frameProgress
        = [&progress](std::uint64_t) { return !progress.Interrupted(); };
    // As a size_t, so that the row offset below is not multiplied in int.
    const auto w = static_cast<std::size_t>(width);
    for (int index = 0; index < animation.frames; ++index) {
        // The count is of frames already written, 0 at first; when the report says stop, the frame
        // is not drawn at all.
        if (!progress.Report(static_cast<std::uint64_t>(index))
            || frames.Draw(index, frameProgress) == DrawOutcome::Cancelled)
            return interrupted();
        const std::string name = FrameFileName(path, index, animation.frames);
        AtomicFileWriter picture(name);
        if (const FileResult opened = picture.Open(); !opened.Ok())
            return CannotWrite(name, opened.error);
        const std::uint32_t* pixels = frames.Pixels();
        const PngResult encoded
            = StreamPng(picture.Stream(), width, height, [pixels, w](int y, std::uint8_t* rgb) {
                  const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * w;
                  for (std::size_t x = 0; x < w; ++x) {
                      // Red, green and blue come from the low 24 bits, the top eight being
                      // dropped: 0x00336699 gives 0x33, 0x66, 0x99.
                      rgb[3 * x] = static_cast<std::uint8_t>(row[x] >> 16);
                      rgb[3 * x + 1] = static_cast<std::uint8_t>(row[x] >> 8);
                      rgb[3 * x + 2] = static_cast<std::uint8_t>(row[x]);
                  }
                  return true;
              });
        if (!encoded)
            return CannotWrite(name, encoded.error);
        if (const FileResult committed = picture.Commit(); !committed.Ok())
            return CannotWrite(name, committed.error);
    }
    // Brings the count to the full total; an interruption noticed only here still counts, though
    // every frame is committed by then.
    if (!progress.Report(static_cast<std::uint64_t>(animation.frames)))
        return interrupted();
    return {};
}

} // namespace ramivex

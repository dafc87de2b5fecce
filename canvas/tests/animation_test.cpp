// Animations: frames at whole generations and the last draw-on frame against the still whole
// views the renderer writes, and draw-on frames against the full walk of the path cut short.

#include "canvas/animation.h"
#include "canvas/testing/picture_difference.h"
#include "canvas/testing/png_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace ramivex {
namespace {

TRules Rules(std::initializer_list<std::pair<const char*, const char*>> rules)
{
    TRules result;
    for (const auto& [variable, transformation] : rules)
        result.push_back({ std::string("\"") + transformation + "\"", variable, transformation });
    return result;
}

struct AnimatedCase {
    const char* name;
    FractalJob job;
};

// Curves and plants, in one colour and with colour codes.
const std::vector<AnimatedCase> kCases {
    { "koch", { 0, 0, 0, 4, "F", Rules({ { "F", "F+F--F+F" } }), 60.0, kBlack, kWhite } },
    { "dragon",
        { 0, 0, 0, 10, "FX", Rules({ { "X", "X+YF+" }, { "Y", "-FX-Y" } }), 90.0, kBlack,
            kBlack } },
    { "plant",
        { 0, 0, 0, 4, "X", Rules({ { "X", "F+[[X]-X]-F[-FX]+X" }, { "F", "F1F" } }), 25.0, kBlack,
            kBlack, 270.0 } },
    { "drifting", { 0, 0, 0, 4, "F", Rules({ { "F", "F+F-G-F" } }), 25.7, kWhite, kBlack } },
};

constexpr int kWidth = 240;
constexpr int kHeight = 160;

// The still whole view of `job` at `iterations`, as the renderer writes it, in `colours` on
// `background`.
std::vector<std::uint32_t> Still(FractalJob job, std::int32_t iterations,
    const ViewColours& colours = {}, const ViewBackground& background = {})
{
    job.iterations = iterations;
    PathBox box;
    EXPECT_EQ(WholePathBox(job, box), DrawOutcome::Finished);
    std::ostringstream out;
    const PictureResult result = WriteViewPicture(out, PictureFormat::Png, job,
        { .view = WholeView(box, kWidth, kHeight), .colours = colours, .background = background },
        Smoothing::Antialiased);
    EXPECT_EQ(result.error, "");
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels = testing::PngPixels(out.str(), width, height);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    return pixels;
}

std::vector<std::uint32_t> FramePixels(const AnimationFrames& frames)
{
    std::vector<std::uint32_t> pixels(frames.Pixels(), frames.Pixels() + kWidth * kHeight);
    for (std::uint32_t& pixel : pixels)
        pixel &= 0xFFFFFF;
    return pixels;
}

// The measure of picture_difference.h for two pictures held as pixels: at most 0.5 % of the
// pixels inked in one and not the other, and each of those touched near it in the other.
void ExpectClose(
    const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, Colour background)
{
    const auto at = [](int x, int y) { return static_cast<std::size_t>(y * kWidth + x); };
    const auto touchedNear = [&](const std::vector<std::uint32_t>& picture, int x, int y) {
        for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, kHeight - 1); ++ny)
            for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, kWidth - 1); ++nx)
                if (testing::Differs(picture[at(nx, ny)], background, testing::kTouchLevel))
                    return true;
        return false;
    };
    std::size_t differing = 0;
    std::size_t outOfPlace = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inA = testing::Inked(a[at(x, y)], background);
            const bool inB = testing::Inked(b[at(x, y)], background);
            if (inA == inB)
                continue;
            ++differing;
            outOfPlace += !touchedNear(inA ? b : a, x, y);
        }
    EXPECT_LE(static_cast<double>(differing), 0.005 * kWidth * kHeight);
    EXPECT_EQ(outOfPlace, 0u);
}

AnimationRequest RequestOf(AnimationKind kind, int frames, unsigned threads = 3)
{
    return { kind, kWidth, kHeight, frames, Smoothing::Antialiased, threads };
}

TEST(AnimationFrames, FramesAtWholeGenerationsAreTheStillWholeViews)
{
    for (const AnimatedCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const Rewriting rewriting(c.job.axiom, c.job.rules, c.job.iterations);
        // Two frames a generation: every other one at a whole generation.
        const int count = 2 * c.job.iterations + 1;
        AnimationFrames frames(c.job, rewriting, RequestOf(AnimationKind::Grow, count));
        std::vector<std::uint32_t> before;
        for (int index = 0; index < count; index += 2) {
            // Halfway first: the frames between leave nothing behind.
            if (index > 0) {
                ASSERT_EQ(frames.Draw(index - 1), DrawOutcome::Finished);
            }
            ASSERT_EQ(frames.Draw(index), DrawOutcome::Finished);
            EXPECT_EQ(FramePixels(frames), Still(c.job, index / 2)) << "frame " << index;
        }
    }
}

// Frames just past a whole generation g (at g + 1/1000) look as g does; where g draws
// nothing, the first sprouts are a dot at the start.
TEST(AnimationFrames, GrowFramesJustPastAGenerationAreThatGeneration)
{
    for (const AnimatedCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const Rewriting rewriting(c.job.axiom, c.job.rules, c.job.iterations);
        AnimationFrames frames(
            c.job, rewriting, RequestOf(AnimationKind::Grow, 1000 * c.job.iterations + 1));
        for (std::int32_t generation = 0; generation < c.job.iterations; ++generation) {
            SCOPED_TRACE("generation " + std::to_string(generation));
            const std::vector<std::uint32_t> still = Still(c.job, generation);
            if (std::none_of(still.begin(), still.end(),
                    [&](std::uint32_t pixel) { return testing::Inked(pixel, c.job.backColour); }))
                continue;
            ASSERT_EQ(frames.Draw(1000 * generation + 1), DrawOutcome::Finished);
            ExpectClose(FramePixels(frames), still, c.job.backColour);
            if (HasFailure())
                return;
        }
    }
}

// Generation g + 1 written out symbol by symbol from generation g, each symbol a rule rewrites
// replaced by its transformation in bytes of their own: 'a' a step along the trunk of a step's
// replacement, 'b' a move along the trunk of a move's, 'c' any other new step, 'd' any other
// new move, 'r' and 'l' the new turns right and left; and the shape of those bytes at t, as
// the growth rule gives it.
FractalJob OpenedLiterally(const FractalJob& job, std::int32_t generation, double t)
{
    std::string symbols;
    EXPECT_TRUE(ExpandGeneration(job.axiom, job.rules, generation, [&](std::string_view chunk) {
        symbols += chunk;
        return true;
    }));
    FractalJob literal = job;
    literal.iterations = 0;
    literal.rules = {};
    literal.axiom.clear();
    auto shape = std::make_shared<PathShape>();
    shape->step.fill(1);
    shape->angle.fill(job.angle);
    shape->angle['r'] = shape->angle['l'] = job.angle * t;
    shape->step['c'] = shape->step['d'] = t;
    literal.roles.Set('a', SymbolRole::Step);
    literal.roles.Set('c', SymbolRole::Step);
    literal.roles.Set('b', SymbolRole::Move);
    literal.roles.Set('d', SymbolRole::Move);
    literal.roles.Set('r', SymbolRole::TurnRight);
    literal.roles.Set('l', SymbolRole::TurnLeft);
    for (const char symbol : symbols) {
        const auto rule = std::find_if(job.rules.begin(), job.rules.end(),
            [symbol](const TRule& r) { return r.Variable == std::string(1, symbol); });
        if (rule == job.rules.end()) {
            literal.axiom += symbol;
            continue;
        }
        int sharing = 0;
        int depth = 0;
        for (const char child : rule->Transformation) {
            depth += child == '[' ? 1 : child == ']' ? -1 : 0;
            sharing += depth == 0 && child == symbol ? 1 : 0;
        }
        if (symbol == 'F' || symbol == 'G') {
            const double from = 1.0 / sharing;
            shape->step['a'] = shape->step['b'] = from + (1 - from) * t;
        }
        depth = 0;
        for (const char child : rule->Transformation) {
            depth += child == '[' ? 1 : child == ']' ? -1 : 0;
            const bool sharesIts = depth == 0 && child == symbol;
            switch (child) {
            case 'F':
                literal.axiom += sharesIts ? 'a' : 'c';
                break;
            case 'G':
                literal.axiom += sharesIts ? 'b' : 'd';
                break;
            case '+':
                literal.axiom += 'r';
                break;
            case '-':
                literal.axiom += 'l';
                break;
            default:
                literal.axiom += child;
            }
        }
    }
    literal.shape = shape;
    return literal;
}

// Frames between generations draw the last rewriting opened: against generation g + 1 written
// out from g and walked in full, in the whole view of that path.
TEST(AnimationFrames, GrowFramesDrawTheLastRewritingOpened)
{
    for (const AnimatedCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const Rewriting rewriting(c.job.axiom, c.job.rules, c.job.iterations);
        AnimationFrames frames(
            c.job, rewriting, RequestOf(AnimationKind::Grow, 4 * c.job.iterations + 1));
        for (std::int32_t generation = 1; generation < c.job.iterations; ++generation)
            for (const int quarter : { 1, 2, 3 }) {
                SCOPED_TRACE(std::to_string(generation) + " + " + std::to_string(quarter) + "/4");
                ASSERT_EQ(frames.Draw(4 * generation + quarter), DrawOutcome::Finished);
                const FractalJob literal = OpenedLiterally(c.job, generation, quarter / 4.0);
                PathBox box;
                ASSERT_EQ(WholePathBox(literal, box), DrawOutcome::Finished);
                ViewImage reference(kWidth, kHeight);
                DrawViewImage(reference, literal,
                    { .view = WholeView(box, kWidth, kHeight), .detail = ViewDetail::Full },
                    Smoothing::Antialiased);
                std::vector<std::uint32_t> drawn(kWidth * kHeight);
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x)
                        drawn[static_cast<std::size_t>(y * kWidth + x)] = reference.Pixel(x, y);
                ExpectClose(FramePixels(frames), drawn, c.job.backColour);
                // Not generation g + 1 itself: the turns have not opened yet.
                EXPECT_NE(FramePixels(frames), Still(c.job, generation + 1));
                if (HasFailure())
                    return;
            }
    }
}

TEST(AnimationFrames, LastDrawOnFrameIsTheStillWholeView)
{
    for (const AnimatedCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const Rewriting rewriting(c.job.axiom, c.job.rules, c.job.iterations);
        for (const int count : { 1, 5 }) {
            AnimationFrames frames(c.job, rewriting, RequestOf(AnimationKind::DrawOn, count));
            ASSERT_EQ(frames.Draw(count - 1), DrawOutcome::Finished);
            EXPECT_EQ(FramePixels(frames), Still(c.job, c.job.iterations)) << count << " frames";
        }
    }
}

// In colours along the path or by depth and on a chosen background, the frames at whole
// generations and the last draw-on frame are the still whole views in them; no background
// counts as the scheme's, as frames are opaque.
TEST(AnimationFrames, ColouredFramesAreTheColouredStills)
{
    const ViewColours colourings[] = { { .by = LineColours::Path, .palette = PaletteName::Rainbow },
        { .by = LineColours::Depth } };
    const ViewBackground chosen { ViewBackground::Kind::Chosen, 0x204060 };
    for (const AnimatedCase& c : kCases)
        for (const ViewColours& colours : colourings) {
            SCOPED_TRACE(
                std::string(c.name) + " by " + std::to_string(static_cast<int>(colours.by)));
            const Rewriting rewriting(c.job.axiom, c.job.rules, c.job.iterations);
            AnimationRequest request = RequestOf(AnimationKind::DrawOn, 3);
            request.colours = colours;
            request.background = chosen;
            AnimationFrames drawOn(c.job, rewriting, request);
            ASSERT_EQ(drawOn.Draw(2), DrawOutcome::Finished);
            const std::vector<std::uint32_t> still
                = Still(c.job, c.job.iterations, colours, chosen);
            EXPECT_EQ(FramePixels(drawOn), still);
            EXPECT_NE(still, Still(c.job, c.job.iterations, {}, chosen));
            request = RequestOf(AnimationKind::Grow, 2 * c.job.iterations + 1);
            request.colours = colours;
            request.background = { ViewBackground::Kind::None };
            AnimationFrames grow(c.job, rewriting, request);
            ASSERT_EQ(grow.Draw(2), DrawOutcome::Finished);
            EXPECT_EQ(FramePixels(grow), Still(c.job, 1, colours));
        }
}

// The final generation cut after its first `lines` lines, as an axiom of its own.
FractalJob CutAfterLines(const FractalJob& job, LineCount lines)
{
    std::string symbols;
    EXPECT_TRUE(ExpandGeneration(job.axiom, job.rules, job.iterations, [&](std::string_view chunk) {
        symbols += chunk;
        return true;
    }));
    std::size_t end = 0;
    for (LineCount seen = 0; end < symbols.size(); ++end) {
        if (symbols[end] == 'F' && seen++ == lines)
            break;
    }
    FractalJob cut = job;
    cut.axiom = symbols.substr(0, end);
    cut.iterations = 0;
    return cut;
}

TEST(AnimationFrames, DrawOnFramesDrawAsTheFullWalkOfThePathCutShort)
{
    constexpr int kFrames = 7;
    for (const AnimatedCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const Rewriting rewriting(c.job.axiom, c.job.rules, c.job.iterations);
        AnimationFrames frames(c.job, rewriting, RequestOf(AnimationKind::DrawOn, kFrames, 2));
        PathBox box;
        ASSERT_EQ(WholePathBox(c.job, box), DrawOutcome::Finished);
        const ExploreView whole = WholeView(box, kWidth, kHeight);
        LineCount total = 0;
        ASSERT_EQ(PathLines(c.job, rewriting, total), DrawOutcome::Finished);
        for (int index = 0; index < kFrames; ++index) {
            SCOPED_TRACE("frame " + std::to_string(index));
            ASSERT_EQ(frames.Draw(index), DrawOutcome::Finished);
            ViewImage reference(kWidth, kHeight);
            const FractalJob cut = CutAfterLines(
                c.job, LinesAtFraction(total, static_cast<std::uint64_t>(index), kFrames - 1));
            DrawViewImage(reference, cut, { .view = whole, .detail = ViewDetail::Full },
                Smoothing::Antialiased);
            std::vector<std::uint32_t> drawn(kWidth * kHeight);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    drawn[static_cast<std::size_t>(y * kWidth + x)] = reference.Pixel(x, y);
            ExpectClose(FramePixels(frames), drawn, c.job.backColour);
            if (index > 0) {
                EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                    [&](std::uint32_t pixel) { return testing::Inked(pixel, c.job.backColour); }));
            }
            if (HasFailure())
                return;
        }
    }
}

TEST(AnimationFrames, CancelStopsTheFrame)
{
    const FractalJob& job = kCases[1].job;
    const Rewriting rewriting(job.axiom, job.rules, job.iterations);
    for (const AnimationKind kind : { AnimationKind::Grow, AnimationKind::DrawOn }) {
        AnimationFrames frames(job, rewriting, RequestOf(kind, 4));
        EXPECT_EQ(frames.Draw(3, [](std::uint64_t) { return false; }), DrawOutcome::Cancelled);
        EXPECT_EQ(frames.Draw(3), DrawOutcome::Finished);
    }
}

TEST(PlaceOfFrame, FramesSpreadEvenlyToTheEnd)
{
    struct Row {
        AnimationKind kind;
        std::int32_t iterations;
        int index;
        int frames;
        FramePlace expected;
    };

    const Row rows[] = {
        { AnimationKind::Grow, 20, 0, 300, { 0, 0, 299 } },
        { AnimationKind::Grow, 20, 15, 300, { 1, 1, 299 } },
        { AnimationKind::Grow, 20, 299, 300, { 20, 0, 1 } },
        { AnimationKind::Grow, 4, 4, 9, { 2, 0, 8 } },
        { AnimationKind::Grow, 4, 0, 1, { 4, 0, 1 } },
        { AnimationKind::DrawOn, 12, 3, 7, { 12, 3, 6 } },
        { AnimationKind::DrawOn, 12, 6, 7, { 12, 1, 1 } },
    };
    for (const Row& row : rows) {
        const FramePlace place = PlaceOfFrame(row.kind, row.iterations, row.index, row.frames);
        EXPECT_EQ(place.generation, row.expected.generation) << row.index;
        EXPECT_EQ(place.numerator, row.expected.numerator) << row.index;
        EXPECT_EQ(place.denominator, row.expected.denominator) << row.index;
    }
}

} // namespace
} // namespace ramivex

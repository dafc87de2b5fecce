// Anchored views: deep views against the walk of the anchored subtree alone, shallow ones
// against the unanchored view, re-anchoring that keeps the picture, and the address as text.

#include "engine/explore_anchor.h"
#include "engine/internal/generation_map.h"
#include "engine/testing/anchor_reference.h"
#include "engine/turtle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace ramivex {
namespace {

using testing::ReferenceLine;

TRules Rules(std::initializer_list<std::pair<const char*, const char*>> rules)
{
    TRules result;
    for (const auto& [variable, transformation] : rules)
        result.push_back({ std::string("\"") + transformation + "\"", variable, transformation });
    return result;
}

// Records the lines, each with its colour; the width of a line at its width is kept in its
// colour's place.
class RecordingSink final : public VectorSink {
public:
    void Line(double x1, double y1, double x2, double y2, Colour colour) override
    {
        lines.push_back(
            { x1, y1, x2, y2, width_ > 1 ? static_cast<Colour>(width_ * 1000) : colour });
    }

    void SetLineWidth(double pixels) override { width_ = pixels; }

    std::vector<ReferenceLine> lines;

private:
    double width_ = 1;
};

std::vector<ReferenceLine> LinesOf(const FractalJob& job, const ExploreView& view,
    const ViewAnchor* anchor, ViewStatistics* statistics = nullptr, double lineWidth = 0,
    const ViewColours& colours = {})
{
    RecordingSink sink;
    EXPECT_EQ(DrawView(sink, job,
                  { .view = view,
                      .statistics = statistics,
                      .colours = colours,
                      .lineWidth = lineWidth,
                      .anchor = anchor }),
        DrawOutcome::Finished);
    return sink.lines;
}

bool SameLine(const ReferenceLine& a, const ReferenceLine& b)
{
    return std::abs(a.x1 - b.x1) < 1e-6 && std::abs(a.y1 - b.y1) < 1e-6
        && std::abs(a.x2 - b.x2) < 1e-6 && std::abs(a.y2 - b.y2) < 1e-6 && a.colour == b.colour;
}

void ExpectSameLines(
    const std::vector<ReferenceLine>& lines, const std::vector<ReferenceLine>& expected)
{
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!SameLine(lines[i], expected[i])) {
            ADD_FAILURE() << "line " << i << ": (" << lines[i].x1 << ", " << lines[i].y1 << ") - ("
                          << lines[i].x2 << ", " << lines[i].y2 << "), expected (" << expected[i].x1
                          << ", " << expected[i].y1 << ") - (" << expected[i].x2 << ", "
                          << expected[i].y2 << ")";
            return;
        }
}

// An address down to a subtree of at most `depth` generations, each level's child chosen
// at random among the subtrees (never a symbol on its own).
ViewAnchor RandomAddress(const FractalJob& job, std::int32_t depth, std::mt19937& random)
{
    const Rewriting rewriting(job);
    const GenerationMap& map = rewriting.Map();
    ViewAnchor anchor;
    const auto pick = [&](std::string_view symbols, std::int32_t below, unsigned char& symbol,
                          std::int32_t& at) {
        std::vector<std::uint32_t> subtrees;
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            const auto resolution = map.Resolve(static_cast<unsigned char>(symbols[i]), below);
            if (resolution.action == GenerationMap::Action::Descend
                || resolution.action == GenerationMap::Action::Piece)
                subtrees.push_back(static_cast<std::uint32_t>(i));
        }
        if (subtrees.empty())
            return false;
        const std::uint32_t i
            = subtrees[std::uniform_int_distribution<std::size_t>(0, subtrees.size() - 1)(random)];
        const auto resolution = map.Resolve(static_cast<unsigned char>(symbols[i]), below);
        anchor.address.push_back(i);
        symbol = resolution.symbol;
        at = resolution.depth;
        return true;
    };
    unsigned char symbol = 0;
    std::int32_t at = 0;
    if (!pick(job.axiom, job.iterations, symbol, at))
        return anchor;
    while (at > depth && pick(map.Expansion(symbol), at - 1, symbol, at)) { }
    return anchor;
}

// The view at `zoom` times the whole view whose centre is the middle of the anchored
// subtree's middle line, in the anchor's frame.
ExploreView ViewOnTheSubtree(
    const FractalJob& job, const ViewAnchor& anchor, Coordinate zoom, int width, int height)
{
    PathBox box;
    EXPECT_EQ(WholePathBox(job, box), DrawOutcome::Finished);
    ExploreView view = WholeView(box, width, height);
    view.scale *= zoom;
    // Lines in the frame itself: origin (0, 0), one pixel per step.
    constexpr Coordinate kHalf = 1 << 29;
    const ExploreView frame { 1 << 30, 1 << 30, { -kHalf, -kHalf }, 1 };
    const auto lines = testing::AnchoredSubtreeLines(job, anchor, frame);
    EXPECT_TRUE(lines && !lines->empty());
    if (!lines || lines->empty())
        return view;
    const ReferenceLine& middle = (*lines)[lines->size() / 2];
    const Coordinate cx = (middle.x1 + middle.x2) / 2 - kHalf;
    const Coordinate cy = (middle.y1 + middle.y2) / 2 - kHalf;
    view.origin = { cx - width / 2 / view.scale, cy - height / 2 / view.scale };
    return view;
}

struct DeepCase {
    const char* name;
    FractalJob job;
    std::int32_t anchorDepth; // the anchored subtree's generations
    Coordinate zoom; // 0: steps 3 px long
    int width, height;
    bool alone; // nothing but the subtree reaches into the view
};

const FractalJob kKoch100 { 0, 0, 0, 100, "F", Rules({ { "F", "F-F++F-F" } }), 60.0, kBlack,
    kBlack };
const FractalJob kDragon200 { 0, 0, 0, 200, "FX", Rules({ { "X", "X+YF+" }, { "Y", "-FX-Y" } }),
    90.0, kBlack, kBlack };

// Zoomed 10^45 times into Koch at 100 iterations, and into the dragon at 200 until its steps
// are 3 px long (about 6e27 times): the anchored view draws its subtree's lines where the
// subtree's own walk puts them. Koch's subtree is alone in the view; the dragon's neighbours
// fold into it, so there the subtree's lines are one run among others.
TEST(AnchoredView, DeepViewsDrawTheAnchoredSubtreeExactly)
{
    const DeepCase cases[] = {
        { "koch 100 at 1e45", kKoch100, 6, 1e45L, 1000, 650, true },
        { "koch 100 at 3e45", kKoch100, 6, 3e45L, 1000, 650, true },
        { "dragon 200 at its steps", kDragon200, 14, 0, 1000, 650, false },
    };
    std::mt19937 random(27);
    for (const DeepCase& deep : cases) {
        SCOPED_TRACE(deep.name);
        for (int trial = 0; trial < 4; ++trial) {
            SCOPED_TRACE("trial " + std::to_string(trial));
            const ViewAnchor anchor = RandomAddress(deep.job, deep.anchorDepth, random);
            ASSERT_GT(anchor.address.size(), 80u);
            Coordinate zoom = deep.zoom;
            if (zoom == 0) {
                PathBox box;
                ASSERT_EQ(WholePathBox(deep.job, box), DrawOutcome::Finished);
                zoom = 3 / WholeView(box, deep.width, deep.height).scale;
                EXPECT_GT(zoom, 1e27L);
            }
            const ExploreView view
                = ViewOnTheSubtree(deep.job, anchor, zoom, deep.width, deep.height);
            const auto expected = testing::AnchoredSubtreeLines(deep.job, anchor, view);
            ASSERT_TRUE(expected.has_value());
            ASSERT_GT(expected->size(), 50u);
            ViewStatistics statistics;
            const std::vector<ReferenceLine> lines = LinesOf(deep.job, view, &anchor, &statistics);
            if (deep.alone) {
                ExpectSameLines(lines, *expected);
                continue;
            }
            // The subtree's lines come as one run, in order.
            std::size_t first = 0;
            while (first < lines.size() && !SameLine(lines[first], expected->front()))
                ++first;
            ASSERT_LE(first + expected->size(), lines.size());
            ExpectSameLines(
                std::vector<ReferenceLine>(lines.begin() + static_cast<std::ptrdiff_t>(first),
                    lines.begin() + static_cast<std::ptrdiff_t>(first + expected->size())),
                *expected);
            EXPECT_LT(statistics.symbolsWalked, 1000000u);
        }
    }
}

// Coloured along the path, a view deep into Koch at 60 iterations (2^120 lines, far more than
// long double counts one by one) takes the palette's colour at its anchor's place along the
// path: the subtree at 0.a1.a2...an starts after the sum over the levels of the number of
// "F" before ai in the expansion times 4 to the levels below.
TEST(AnchoredView, DeepViewsAlongThePathTakeTheAnchorsPlace)
{
    constexpr std::int32_t kIterations = 60;
    const FractalJob koch { 0, 0, 0, kIterations, "F", Rules({ { "F", "F-F++F-F" } }), 60.0, kBlack,
        kBlack };
    const ViewColours path { .by = LineColours::Path };
    // The indices of the four "F" of the expansion.
    const std::uint32_t steps[] = { 0, 2, 5, 7 };
    std::mt19937 random(60);
    for (int trial = 0; trial < 4; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        ViewAnchor anchor { { 0 } };
        LineCount before = 0;
        for (std::int32_t level = 1; level <= kIterations - 5; ++level) {
            const std::uint32_t f = std::uniform_int_distribution<std::uint32_t>(0, 3)(random);
            anchor.address.push_back(steps[f]);
            before += LineCount { f } << (2 * (kIterations - level));
        }
        const LineCount lines = LineCount { 1 } << (2 * kIterations);
        const long double place
            = static_cast<long double>(before) / static_cast<long double>(lines - 1);
        const Colour expected = PaletteColour(path, kLime, place);
        PathBox box;
        ASSERT_EQ(WholePathBox(koch, box), DrawOutcome::Finished);
        const Coordinate zoom = 3 / WholeView(box, 600, 400).scale;
        const ExploreView view = ViewOnTheSubtree(koch, anchor, zoom, 600, 400);
        const auto drawn = LinesOf(koch, view, &anchor, nullptr, 0, path);
        ASSERT_GT(drawn.size(), 50u);
        for (const ReferenceLine& line : drawn)
            for (int shift = 0; shift < 24; shift += 8) {
                const int channel = static_cast<int>((line.colour >> shift) & 0xFF);
                ASSERT_LE(std::abs(channel - static_cast<int>((expected >> shift) & 0xFF)), 1)
                    << std::hex << line.colour << " for " << expected << " at "
                    << static_cast<double>(place);
            }
    }
}

struct ShallowCase {
    const char* name;
    FractalJob job;
    std::int32_t anchorDepth;
    double lineWidth = 0;
    ViewColours colours = {};
};

// Where long double places the whole path finely enough, an anchored view draws the lines of
// the same view unanchored: the anchor's place, its heading and colour, and every neighbour
// placed along the path from it, branches among them; coloured along the path or by depth,
// each line at its place along the whole path and its nesting level there.
TEST(AnchoredView, ShallowAnchorsDrawTheUnanchoredView)
{
    const FractalJob koch { 0, 0, 0, 7, "F", Rules({ { "F", "F-F++F-F" } }), 60.0, kBlack, kBlack };
    const FractalJob dragon { 0, 0, 0, 16, "FX", Rules({ { "X", "X+YF+" }, { "Y", "-FX-Y" } }),
        90.0, kBlack, kBlack };
    const FractalJob plant { 0, 0, 0, 5, "X",
        Rules({ { "X", "F+[[X]-X]-F[-FX]+X" }, { "F", "FF" } }), 25.0, kBlack, kBlack };
    const FractalJob colours { 0, 0, 0, 6, "F", Rules({ { "F", "1F-2F++3F-F" } }), 60.0, kBlack,
        kBlack };
    const FractalJob bush { 0, 0, 0, 4, "X", Rules({ { "X", "F[+X]F[-X]+X" }, { "F", "FF" } }),
        20.0, kBlack, kBlack };
    const ViewColours path { .by = LineColours::Path };
    const ViewColours depth { .by = LineColours::Depth, .palette = PaletteName::Rainbow };
    const ShallowCase cases[] = {
        { "koch", koch, 3 },
        { "dragon", dragon, 5 },
        { "drifting", { 0, 0, 0, 6, "F", Rules({ { "F", "F+F--F+F" } }), 25.7, kBlack, kBlack },
            2 },
        { "plant", plant, 2 },
        // Children that vanish: the address counts them, the walk meets none of them.
        { "vanishing",
            { 0, 0, 0, 6, "F", Rules({ { "F", "X+F--FX+F" }, { "X", "" } }), 60.0, kBlack, kBlack },
            2 },
        { "colour codes", colours, 2 },
        // Lines at their width, each "!" thinner, the width saved by branches.
        { "widths",
            { 0, 0, 0, 4, "X", Rules({ { "X", "F[+!X]F[-!X]!X" }, { "F", "FF" } }), 25.0, kBlack,
                kBlack },
            1, 12 },
        { "koch along the path", koch, 3, 0, path },
        { "koch by depth", koch, 3, 0, depth },
        { "plant along the path", plant, 2, 0, path },
        { "plant by depth", plant, 2, 0, depth },
        { "bush along the path", bush, 1, 0, path },
        { "bush by depth", bush, 1, 0, depth },
        { "colour codes along the path", colours, 2, 0, path },
    };
    std::mt19937 random(7);
    for (const ShallowCase& shallow : cases) {
        SCOPED_TRACE(shallow.name);
        const Rewriting rewriting(shallow.job);
        for (int trial = 0; trial < 6; ++trial) {
            SCOPED_TRACE("trial " + std::to_string(trial));
            const ViewAnchor anchor = RandomAddress(shallow.job, shallow.anchorDepth, random);
            const auto subtree = FindAnchor(shallow.job, rewriting, anchor);
            ASSERT_TRUE(subtree.has_value());
            // A view of the subtree's size, steps 2 to 6 px long, shifted off its middle.
            const ExploreView anchored = ViewOnTheSubtree(shallow.job, anchor, 1, 400, 260);
            ExploreView view = anchored;
            view.scale = std::uniform_real_distribution<double>(2, 6)(random);
            const Coordinate shift
                = subtree->radius * std::uniform_real_distribution<double>(-1, 1)(random);
            view.origin.x = anchored.origin.x + (anchored.width / 2 / anchored.scale)
                - view.width / 2 / view.scale + shift;
            view.origin.y = anchored.origin.y + (anchored.height / 2 / anchored.scale)
                - view.height / 2 / view.scale;
            ExploreView whole = view;
            whole.origin = { view.origin.x + subtree->start.x, view.origin.y + subtree->start.y };
            const auto lines
                = LinesOf(shallow.job, view, &anchor, nullptr, shallow.lineWidth, shallow.colours);
            EXPECT_FALSE(lines.empty());
            ExpectSameLines(lines,
                LinesOf(shallow.job, whole, nullptr, nullptr, shallow.lineWidth, shallow.colours));
        }
    }
}

// Re-anchoring moves the anchor and the origin but keeps every line where it was: at 10^45
// into Koch 100 from an anchor far above the view, and from the path's start in a shallow
// drawing; zooming far out leaves the anchor for the path's start.
TEST(Reanchor, KeepsThePictureAndFindsTheDeepestSubtree)
{
    std::mt19937 random(3);
    const Rewriting rewriting(kKoch100);
    const ViewAnchor deep = RandomAddress(kKoch100, 6, random);
    const ExploreView view = ViewOnTheSubtree(kKoch100, deep, 1e45L, 1000, 650);
    const std::vector<ReferenceLine> expected = LinesOf(kKoch100, view, &deep);
    ASSERT_GT(expected.size(), 100u);

    // The same view from 20 levels up (placed there by re-anchoring from the deep anchor with
    // a view as wide as that subtree), then back down.
    ViewAnchor high = deep;
    high.address.resize(deep.address.size() - 20);
    ViewAnchor moved = deep;
    ExploreView shown = view;
    ASSERT_TRUE(Reanchor(kKoch100, rewriting, moved, shown));
    EXPECT_EQ(moved.address.size() + 1 >= deep.address.size(), true) << AnchorText(moved);
    ExpectSameLines(LinesOf(kKoch100, shown, &moved), expected);

    ExploreView far = view;
    far.scale = view.scale / 1e50L;
    far.origin = { view.origin.x + view.width / 2 / view.scale - far.width / 2 / far.scale,
        view.origin.y + view.height / 2 / view.scale - far.height / 2 / far.scale };
    ViewAnchor out = deep;
    ASSERT_TRUE(Reanchor(kKoch100, rewriting, out, far));
    EXPECT_TRUE(out.address.empty());

    const FractalJob koch7 { 0, 0, 0, 7, "F", Rules({ { "F", "F-F++F-F" } }), 60.0, kBlack,
        kBlack };
    PathBox box;
    ASSERT_EQ(WholePathBox(koch7, box), DrawOutcome::Finished);
    const ExploreView zoomed = ZoomedView(WholeView(box, 400, 260), 30, 0.37L, 0.4L);
    ViewAnchor anchor;
    ExploreView anchored = zoomed;
    ASSERT_TRUE(Reanchor(koch7, Rewriting(koch7), anchor, anchored));
    EXPECT_GE(anchor.address.size(), 3u);
    ExpectSameLines(LinesOf(koch7, anchored, &anchor), LinesOf(koch7, zoomed, nullptr));
}

// The nearest line from the anchor: as the unanchored search finds it where long double
// places the whole path finely enough, and on the anchored subtree's own lines at 10^45.
TEST(NearestAnchoredLinePoint, FindsTheNearestPointAtAnyDepth)
{
    std::mt19937 random(11);
    const FractalJob shallow[] = {
        { 0, 0, 0, 7, "F", Rules({ { "F", "F-F++F-F" } }), 60.0, kBlack, kBlack },
        { 0, 0, 0, 16, "FX", Rules({ { "X", "X+YF+" }, { "Y", "-FX-Y" } }), 90.0, kBlack, kBlack },
        { 0, 0, 0, 5, "X", Rules({ { "X", "F+[[X]-X]-F[-FX]+X" }, { "F", "FF" } }), 25.0, kBlack,
            kBlack },
    };
    for (const FractalJob& job : shallow) {
        const Rewriting rewriting(job);
        for (int trial = 0; trial < 8; ++trial) {
            const ViewAnchor anchor = RandomAddress(job, 2, random);
            const auto subtree = FindAnchor(job, rewriting, anchor);
            ASSERT_TRUE(subtree.has_value());
            std::uniform_real_distribution<double> offset(-2, 2);
            const Vector2 target { subtree->radius * offset(random),
                subtree->radius * offset(random) };
            const NearestPoint anchored = NearestAnchoredLinePoint(job, rewriting, anchor, target);
            NearestPoint whole;
            ASSERT_EQ(NearestLinePoint(
                          job, { target.x + subtree->start.x, target.y + subtree->start.y }, whole),
                DrawOutcome::Finished);
            ASSERT_TRUE(anchored.found && whole.found);
            EXPECT_NEAR(
                static_cast<double>(anchored.distance), static_cast<double>(whole.distance), 1e-9);
        }
    }
    const ViewAnchor deep = RandomAddress(kKoch100, 6, random);
    const ExploreView view = ViewOnTheSubtree(kKoch100, deep, 1e45L, 1000, 650);
    const auto lines = testing::AnchoredSubtreeLines(kKoch100, deep, view);
    ASSERT_TRUE(lines && lines->size() > 10);
    const Rewriting rewriting(kKoch100);
    // Half a step off the middle of a few of its lines: the subtree is alone in the view, so
    // the nearest point is the nearest of its lines', worked out here in pixels.
    const auto distanceTo = [&](double px, double py) {
        double least = 1e300;
        for (const ReferenceLine& line : *lines) {
            const double dx = line.x2 - line.x1, dy = line.y2 - line.y1;
            const double t = std::clamp(
                ((px - line.x1) * dx + (py - line.y1) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            least = std::min(least, std::hypot(line.x1 + t * dx - px, line.y1 + t * dy - py));
        }
        return least;
    };
    for (const std::size_t i : { lines->size() / 5, lines->size() / 3, lines->size() / 2 }) {
        const ReferenceLine& line = (*lines)[i];
        const double dx = line.x2 - line.x1, dy = line.y2 - line.y1;
        const double px = (line.x1 + line.x2) / 2 - dy / 2, py = (line.y1 + line.y2) / 2 + dx / 2;
        const Vector2 target { view.origin.x + px / view.scale, view.origin.y + py / view.scale };
        const NearestPoint nearest = NearestAnchoredLinePoint(kKoch100, rewriting, deep, target);
        ASSERT_TRUE(nearest.found);
        EXPECT_NEAR(static_cast<double>(nearest.distance * view.scale), distanceTo(px, py), 1e-6);
    }
}

TEST(ViewAnchor, AddressesReadAndWriteAsText)
{
    const std::optional<ViewAnchor> read = ConvertAnchor("0.2.15.4294967295");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->address, (std::vector<std::uint32_t> { 0, 2, 15, 4294967295u }));
    EXPECT_EQ(AnchorText(*read), "0.2.15.4294967295");
    for (const char* wrong :
        { "", ".", "1.", ".1", "0..1", "a", "1,2", " 1", "1 ", "4294967296", "-1", "+1", "1.2.x" })
        EXPECT_FALSE(ConvertAnchor(wrong).has_value()) << wrong;
}

TEST(ViewAnchor, AddressesThatNameNoSubtreeAreRefused)
{
    const Rewriting rewriting(kKoch100);
    // Past the axiom, a turn on its own, past an expansion, deeper than the drawing.
    const std::vector<std::vector<std::uint32_t>> wrong { { 1 }, { 0, 1 }, { 0, 8 },
        std::vector<std::uint32_t>(101, 0) };
    for (const auto& address : wrong)
        EXPECT_FALSE(FindAnchor(kKoch100, rewriting, { address }).has_value())
            << AnchorText({ address });
    // Koch's second and third children turn by -60 and then +60 degrees.
    const auto second = FindAnchor(kKoch100, rewriting, { { 0, 2 } });
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->depth, 99);
    EXPECT_EQ(second->heading, TurnedHeading(0.0, 60.0, '-'));
    const auto third = FindAnchor(kKoch100, rewriting, { { 0, 2, 5 } });
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(third->depth, 98);
    EXPECT_EQ(third->heading, 0.0);
}

} // namespace
} // namespace ramivex

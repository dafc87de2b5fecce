// Explore views drawn: the view walk passes over what misses the view, draws what is below
// the detail as one line, and stamps small subtrees from their footprints.

#include "engine/explore/anchored_walk.h"
#include "engine/explore/footprints.h"
#include "engine/explore/path_walk.h"
#include "engine/explore_view.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ramivex {

namespace {

// What the colours along the path and by depth are measured against: how many lines the
// final generation draws, and the deepest nesting level of "[" one of them lies at.
struct PathExtent {
    LineCount lines = 0;
    std::int64_t deepest = 0;
};

// The widths in pixels of a view's lines by the number of "!" in force: the first line's
// times the factor to that power, within 1 and kWidestLine; all 1 for a view of thin lines
// (a first width of 0). A factor above 1 counts as 1: the more "!" in force, the thinner a
// line, which the walk's reach takes for granted.
class LineWidths {
public:
    LineWidths(double first, double factor)
        : first_(std::min(first, kWidestLine))
        , factor_(factor >= 0 ? std::min(factor, 1.0) : kDefaultWidthFactor)
    {
        if (!(first_ > 0))
            return;
        double width = first_;
        while (width > 1 && widths_.size() < kTabled) {
            widths_.push_back(width);
            width *= factor_;
        }
        beyondThin_ = widths_.size() < kTabled;
    }

    double Of(std::int32_t thinning) const
    {
        if (static_cast<std::size_t>(thinning) < widths_.size())
            return widths_[static_cast<std::size_t>(thinning)];
        if (beyondThin_)
            return 1;
        return std::max(1.0, first_ * std::pow(factor_, static_cast<double>(thinning)));
    }

private:
    static constexpr std::size_t kTabled = 4096;

    double first_;
    double factor_;
    std::vector<double> widths_; // those above one pixel, from the first
    bool beyondThin_ = true; // the widths past the table are 1
};

// The drawing of a view: the sink of the expansion and the question asked before each
// subtree. Into a sink that takes pieces, subtrees smaller than kStampPixels that keep one
// colour are drawn once per (symbol, depth, heading) into a footprint of samples and then
// stamped wherever they come again; lines shorter than a pixel go in as coverage too.
class ViewWalk final : public FootprintSource {
public:
    ViewWalk(const GenerationMap& map, const FractalJob& job, const ExploreView& view,
        VectorSink& sink, const ProgressCallback& progress, bool pieces, FootprintStore* footprints,
        BranchRoom& room, std::optional<LineCount> lines, double lineWidth,
        const ViewColours& colours = {}, const PathExtent& extent = {})
        : map_(map)
        , turtle_(job)
        , loan_(turtle_, room)
        , summaries_(map, job.angle, turtle_.ColourMode(), job.roles, job.shape.get())
        , view_(view)
        , sink_(sink)
        , progress_(progress)
        , pieces_(pieces)
        , shelf_(footprints != nullptr ? footprints->ShelfFor(job, view) : nullptr)
        , maker_(map, summaries_, job, view.scale)
        , roles_(job.roles)
        , linesLeft_(lines)
        , variants_(std::any_of(job.symbolOf.begin() + 128, job.symbolOf.end(),
              [](const unsigned char symbol) { return symbol < 128; }))
        , widths_(lineWidth, job.widthFactor)
        , colours_(colours)
        , extent_(extent)
        , longestStep_(LongestStep(map, job))
    {
    }

    bool Symbols(const char* symbols, std::size_t count)
    {
        if (linesLeft_)
            return LimitedSymbols(symbols, count);
        statistics.symbolsWalked += count;
        turtle_.Walk(symbols, count, [this](const Vector2& from, const Vector2& to) {
            Draw(from, to, LineColour(turtle_.code, 1), false, widths_.Of(turtle_.thinning));
            ++lineIndex_;
        });
        return progress_.Add(count);
    }

    GenerationMap::Enter Decide(unsigned char symbol, std::int32_t depth)
    {
        const PathSummaries::Summary* summary = summaries_.Find(symbol, depth);
        if (!linesLeft_)
            return Decide(symbol, depth, summary);
        if (*linesLeft_ == 0) {
            reachedLimit_ = true;
            return GenerationMap::Enter::Stop;
        }
        // A subtree that holds the last line drawn is entered: its lines count one by one.
        if (summary == nullptr || !summary->balanced || summary->lines > *linesLeft_)
            return GenerationMap::Enter::Yes;
        const GenerationMap::Enter decision = Decide(symbol, depth, summary);
        if (decision == GenerationMap::Enter::Passed)
            *linesLeft_ -= summary->lines;
        return decision;
    }

    // Whether to enter the subtree, or how it is drawn without.
    GenerationMap::Enter Decide(
        unsigned char symbol, std::int32_t depth, const PathSummaries::Summary* summary)
    {
        if (summary == nullptr || !summary->balanced)
            return GenerationMap::Enter::Yes;
        const Vector2 offset = Rotate(summary->centre, turtle_.Heading());
        const Coordinate x = (turtle_.at.x + offset.x - view_.origin.x) * view_.scale;
        const Coordinate y = (turtle_.at.y + offset.y - view_.origin.y) * view_.scale;
        const Coordinate radius = summary->radius * view_.scale;
        // The width of its widest line, which reaches half of it beyond the disc.
        const double widest = summary->hasLine
            ? widths_.Of(AddThinning(turtle_.thinning, summary->lineThinning))
            : 1.0;
        // A line sets pixels up to a pixel more than half its width from its middle; the
        // slack covers the rounding of turned summaries.
        const Coordinate reach = radius * (1 + 0x1p-30L) + widest / 2 + 1;
        // A subtree without a line (a chain of turns and moves) shows nothing wherever it goes.
        if (!summary->hasLine || x + reach < 0 || x - reach > view_.width || y + reach < 0
            || y - reach > view_.height) {
            ++statistics.subtreesPassed;
            return Pass(*summary);
        }
        const bool oneColour = !turtle_.ColourMode() || summary->lastCode < 0;
        if (oneColour && summary->lines >= kLinesWorthAsking && Inked(*summary, x, y, reach)) {
            ++statistics.subtreesInked;
            return Pass(*summary);
        }
        const bool dense = pieces_ && Dense(*summary, radius);
        // Footprints hold lines one pixel wide.
        const bool stampable
            = (colours_.by != LineColours::Scheme || !turtle_.ColourMode() || summary->lastCode < 0)
            && widest <= 1 && OneColour(*summary) && Shallow(depth);
        if (dense && radius < kStampPixels && summary->hasLine && stampable
            && Stamp(symbol, depth, *summary, false, true))
            return Pass(*summary);
        // A straight subtree is its line at any size; in pieces that is the same shape.
        const bool straight = pieces_ && oneColour && widest <= 1 && OneColour(*summary)
            && sink_.Pieces() != nullptr && Straight(*summary, longestStep_);
        if (!straight && radius >= LineDetail(*summary, kDetailPixels)) {
            // Lines that go in as pieces are one shape with every other of their colour, so
            // a footprint of a subtree's samples stamps what its lines would set, within
            // half a sample; where steps are shorter than kStampStep that shows as little as
            // a line's own rounding.
            const bool shortSteps = view_.scale * longestStep_ < kStampStep;
            if (pieces_ && !dense && radius < (shortSteps ? 1 : kPhasedStamps) * kStampPixels
                && stampable
                && (shortSteps
                        ? Stamp(symbol, depth, *summary)
                        : summary->lines >= kPhasedLines && Stamp(symbol, depth, *summary, true)))
                return Pass(*summary);
            return GenerationMap::Enter::Yes;
        }
        ++statistics.subtreesDrawnAsLines;
        // From the start of its first line to the end of its last: moves before and after
        // draw nothing.
        const Direction& heading = turtle_.Heading();
        const Vector2 first = Rotate(summary->firstLine, heading);
        const Vector2 last = Rotate(summary->lastLine, heading);
        const Vector2 from { turtle_.at.x + first.x, turtle_.at.y + first.y };
        const Vector2 to { turtle_.at.x + last.x, turtle_.at.y + last.y };
        const std::int8_t code = summary->lineCode >= 0 ? summary->lineCode : turtle_.code;
        const Colour colour = SubtreeColour(code, *summary);
        turtle_.Pass(*summary);
        AddLines(summary->lines);
        if (summary->hasLine)
            Draw(from, to, colour, dense, widest);
        return Count(summary->symbols);
    }

    bool Finish(std::uint64_t length) const { return progress_.Finish(length); }

    bool InRange(const GenerationMap& map, const FractalJob& job)
    {
        return PathInRange(map, summaries_, job);
    }

    // Goes on at the start of a unit of an anchored walk: the turtle at (0, 0) of the unit's
    // frame with its heading, colour and "!" in force, the view's origin relative to the
    // unit's start; `line` lines of the path before it and `nesting` "[" open there.
    void Place(Vector2 origin, double heading, std::int8_t code, std::int32_t thinning,
        LineCount line, std::size_t nesting)
    {
        turtle_.at = {};
        turtle_.heading = heading;
        turtle_.code = code;
        turtle_.thinning = thinning;
        view_.origin = origin;
        lineIndex_ = line;
        nestingBase_ = nesting;
    }

    PathSummaries& Summaries() { return summaries_; }

    // The walk drew as many lines as it was asked to and stopped there.
    bool ReachedLimit() const { return reachedLimit_; }

    ViewStatistics statistics;

private:
    // Symbols while the lines drawn are counted: the walk stops before the line past the last.
    bool LimitedSymbols(const char* symbols, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            if (roles_.Of(symbols[i]) == SymbolRole::Step) {
                if (*linesLeft_ == 0) {
                    reachedLimit_ = true;
                    statistics.symbolsWalked += i;
                    return false;
                }
                --*linesLeft_;
            }
            turtle_.Walk(symbols + i, 1, [this](const Vector2& from, const Vector2& to) {
                Draw(from, to, LineColour(turtle_.code, 1), false, widths_.Of(turtle_.thinning));
                ++lineIndex_;
            });
        }
        statistics.symbolsWalked += count;
        return progress_.Add(count);
    }

    GenerationMap::Enter Pass(const PathSummaries::Summary& summary)
    {
        turtle_.Pass(summary);
        AddLines(summary.lines);
        return Count(summary.symbols);
    }

    void AddLines(LineCount lines)
    {
        if (__builtin_add_overflow(lineIndex_, lines, &lineIndex_))
            lineIndex_ = kMostLines;
    }

    // The colour of the next `lines` lines, the first in colour code `code`: by the scheme,
    // or the palette's at their middle line along the path, or at the nesting level here.
    Colour LineColour(std::int8_t code, LineCount lines)
    {
        switch (colours_.by) {
        case LineColours::Scheme:
            break;
        case LineColours::Path: {
            if (extent_.lines <= 1)
                return PaletteColour(colours_, turtle_.ColourOf(-1), 0);
            // The middle of lines i to i + n - 1, over the last line's index.
            const auto middle = static_cast<long double>(lineIndex_)
                + static_cast<long double>(lines - (lines != 0)) / 2;
            return PaletteColour(colours_, turtle_.ColourOf(-1),
                middle / static_cast<long double>(extent_.lines - 1));
        }
        case LineColours::Depth:
            return DepthColour(Nesting());
        }
        return turtle_.ColourOf(code);
    }

    // The colour of a subtree drawn as one line: by depth, that of the level its lines lie at
    // on average.
    Colour SubtreeColour(std::int8_t code, const PathSummaries::Summary& summary)
    {
        if (colours_.by != LineColours::Depth)
            return LineColour(code, summary.lines);
        return DepthColour(Nesting() + static_cast<std::size_t>(MeanNesting(summary)));
    }

    // The nesting level of the next line along the whole path.
    std::size_t Nesting() const { return nestingBase_ + turtle_.Nesting(); }

    // The palette's colour at nesting level `level`, kept per level.
    Colour DepthColour(std::size_t level)
    {
        if (level < depthColours_.size())
            return depthColours_[level];
        if (extent_.deepest <= 0)
            return PaletteColour(colours_, turtle_.ColourOf(-1), 0);
        if (level >= kMostKeptLevels)
            return PaletteColour(colours_, turtle_.ColourOf(-1),
                static_cast<long double>(level) / static_cast<long double>(extent_.deepest));
        while (depthColours_.size() <= level) {
            const long double at = static_cast<long double>(depthColours_.size())
                / static_cast<long double>(extent_.deepest);
            depthColours_.push_back(PaletteColour(colours_, turtle_.ColourOf(-1), at));
        }
        return depthColours_[level];
    }

    // Whether the lines of a subtree that starts here take one colour, as a footprint
    // stamps them: along the path where they span less than kStampSpan of a palette's
    // run. By depth a subtree's footprint is stamped level by level (StampLevels).
    bool OneColour(const PathSummaries::Summary& summary) const
    {
        switch (colours_.by) {
        case LineColours::Scheme:
            break;
        case LineColours::Path:
            return extent_.lines <= 1
                || static_cast<long double>(summary.lines) * colours_.cycles
                < kStampSpan * static_cast<long double>(extent_.lines - 1);
        case LineColours::Depth:
            break;
        }
        return true;
    }

    static constexpr std::size_t kMostKeptLevels = 4096;

    GenerationMap::Enter Count(std::uint64_t symbols)
    {
        return progress_.Add(symbols) ? GenerationMap::Enter::Passed : GenerationMap::Enter::Stop;
    }

    // A line `width` pixels wide; `piece` when it stands for a subtree below the detail,
    // which may go to the sink's pieces.
    void Draw(const Vector2& from, const Vector2& to, Colour colour, bool piece, double width)
    {
        const auto x1 = static_cast<double>((from.x - view_.origin.x) * view_.scale);
        const auto y1 = static_cast<double>((from.y - view_.origin.y) * view_.scale);
        const auto x2 = static_cast<double>((to.x - view_.origin.x) * view_.scale);
        const auto y2 = static_cast<double>((to.y - view_.origin.y) * view_.scale);
        const double reach = width / 2 + 1;
        if (std::max(x1, x2) < -reach || std::min(x1, x2) > view_.width + reach
            || std::max(y1, y2) < -reach || std::min(y1, y2) > view_.height + reach)
            return;
        ++statistics.linesDrawn;
        // Lines far below a pixel join as the pieces do; a subtree's piece only goes in where
        // the subtree is dense.
        const double length = (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
        if (pieces_ && (piece ? length < 1 : length < kTinyLine))
            if (PieceMask* mask = sink_.Pieces()) {
                mask->Line(x1, y1, x2, y2, colour, width);
                return;
            }
        if (width != sinkWidth_) {
            sink_.SetLineWidth(width);
            sinkWidth_ = width;
        }
        sink_.Line(x1, y1, x2, y2, colour);
    }

    // A subtree with fewer lines than this is drawn rather than looked up in the pieces.
    static constexpr LineCount kLinesWorthAsking = 4;

    // Whether the pieces not yet flushed hold, in the one colour the subtree draws in, every
    // sample its lines or stamps would set: the box of its disc (centre x, y in pixels) and
    // `reach` around. Passing over it by its summary rounds the turtle after it otherwise
    // than walking it would, but that depends only on what this drawing drew before, the
    // same on every thread.
    bool Inked(const PathSummaries::Summary& summary, Coordinate x, Coordinate y, Coordinate reach)
    {
        PieceMask* mask = pieces_ ? sink_.Pieces() : nullptr;
        if (mask == nullptr || colours_.by == LineColours::Depth || !OneColour(summary))
            return false;
        return mask->Inks(static_cast<double>(x - reach), static_cast<double>(y - reach),
            static_cast<double>(x + reach), static_cast<double>(y + reach),
            LineColour(turtle_.code, summary.lines));
    }

    // Whether the subtree, `radius` pixels across, holds so many steps that its lines fill
    // its disc many times over: only there do pieces go in as coverage, where how single
    // strokes end and join no longer shows.
    bool Dense(const PathSummaries::Summary& summary, Coordinate radius) const
    {
        return summary.length * view_.scale * longestStep_
            >= kDenseLength * std::max<Coordinate>(radius * radius, 1);
    }

    // Whether a footprint's walk of a subtree at `depth`, which explores it by recursion,
    // stays within kDeepestExplored levels: every subtree that many levels below is finer
    // than the finest detail a footprint draws (a quarter of a sample), so the walk goes
    // no deeper.
    bool Shallow(std::int32_t depth)
    {
        if (depth <= kDeepestExplored)
            return true;
        const std::int32_t below = depth - kDeepestExplored;
        const auto [found, added] = shallow_.try_emplace(below, true);
        if (!added)
            return found->second;
        for (const unsigned char symbol : map_.Reachable()) {
            const GenerationMap::Resolution resolution = map_.Resolve(symbol, below);
            if (resolution.action != GenerationMap::Action::Piece
                && resolution.action != GenerationMap::Action::Descend)
                continue;
            const PathSummaries::Summary* summary
                = summaries_.Find(resolution.symbol, resolution.depth);
            if (summary == nullptr || !summary->balanced
                || summary->radius * view_.scale * SampleBits::kSamples * 4 >= 1) {
                found->second = false;
                break;
            }
        }
        return found->second;
    }

    // The length of the longest drawing step of the path: 1 but in a path of steps of their
    // own lengths (a growing animation's frame), whose steps are as short in pixels as those
    // of a still at a smaller scale.
    static Coordinate LongestStep(const GenerationMap& map, const FractalJob& job)
    {
        if (!job.shape)
            return 1;
        double longest = 0;
        for (const unsigned char symbol : map.Reachable())
            if (job.roles[symbol] == SymbolRole::Step)
                longest = std::max(longest, job.shape->step[symbol]);
        return longest;
    }

    static constexpr Coordinate kDenseLength = 64;
    // Subtrees that are not dense are stamped where their steps are this short, in pixels;
    // where steps are longer, those of kPhasedLines or more from footprints made for where
    // their start lies within a sample, to a kFootprintPhases-th of it, as a line's own
    // rounding shows.
    static constexpr Coordinate kStampStep = 1;
    static constexpr LineCount kPhasedLines = 4;
    // Those stamped for where they start are up to this many times kStampPixels across: they
    // cost their lines once per phase and heading, and stamp as their lines would.
    static constexpr Coordinate kPhasedStamps = 2;
    // The square of a sample's side.
    static constexpr double kTinyLine = 1.0 / (SampleBits::kSamples * SampleBits::kSamples);

    // Stamps the subtree that starts here from its footprint; false where it has none: the
    // first time a subtree is met it is drawn as usual (unless `now`: a dense subtree's
    // footprint costs less than drawing it; with random rules more often, see
    // MeetingsBeforeFootprint), the next time its footprint is made, and past
    // kMostFootprintWords no more are. With `phased`, footprints are made for where the start
    // lies within a sample (FootprintKey).
    bool Stamp(unsigned char symbol, std::int32_t depth, const PathSummaries::Summary& summary,
        bool phased = false, bool now = false)
    {
        PieceMask* mask = sink_.Pieces();
        if (mask == nullptr)
            return false;
        if (colours_.by == LineColours::Depth && summary.nesting > 0)
            return !phased && StampLevels(*mask, symbol, depth, summary);
        constexpr Coordinate kSamples = SampleBits::kSamples;
        const Coordinate sampleX = (turtle_.at.x - view_.origin.x) * view_.scale * kSamples;
        const Coordinate sampleY = (turtle_.at.y - view_.origin.y) * view_.scale * kSamples;
        long long x = 0;
        long long y = 0;
        std::uint8_t phase = kAnyPhase;
        Vector2 offset;
        if (phased) {
            // The sample left of and above the start, and the phase nearest to the rest.
            const auto place = [](Coordinate at, long long& sample, Coordinate& rest) {
                const Coordinate below = std::floor(at);
                long long step = std::llround((at - below) * kFootprintPhases);
                sample = static_cast<long long>(below);
                if (step == kFootprintPhases) {
                    ++sample;
                    step = 0;
                }
                rest = static_cast<Coordinate>(step) / kFootprintPhases;
                return static_cast<int>(step);
            };
            const int across = place(sampleX, x, offset.x);
            const int down = place(sampleY, y, offset.y);
            phase = static_cast<std::uint8_t>(across * kFootprintPhases + down);
        } else {
            x = std::llround(sampleX);
            y = std::llround(sampleY);
        }
        // A dense subtree's footprint ors in those of the dense subtrees inside it.
        const Footprint* footprint = Find(
            { symbol, depth, HeadingBits(turtle_.heading), phase }, now,
            [&] {
                return maker_.Samples(symbol, depth, summary, Turn(turtle_.heading),
                    turtle_.Stack(), offset, now ? this : nullptr, kInsideLevels);
            },
            true, MeetingsBeforeFootprint(summary.radius * view_.scale));
        if (footprint == nullptr)
            return false;
        ++statistics.subtreesStamped;
        mask->Stamp(footprint->bits, static_cast<int>(x) + footprint->left,
            static_cast<int>(y) + footprint->top, LineColour(turtle_.code, summary.lines));
        return true;
    }

    // The footprint of a dense subtree inside another's footprint, made when first asked
    // for.
    const Footprint* Inside(unsigned char symbol, std::int32_t depth,
        const PathSummaries::Summary& summary, double heading, PathTurtle::SavedStack& saved,
        int levels) override
    {
        const auto phase = static_cast<std::uint8_t>(kInsidePhase - levels);
        return Find(
            { symbol, depth, HeadingBits(heading), phase }, true,
            [&] {
                return maker_.Samples(
                    symbol, depth, summary, Turn(heading), saved, {}, this, levels);
            },
            false);
    }

    // The bits of `heading` as footprints are kept: headings a turn apart draw the same, one
    // footprint for both, made from the heading within 0 .. 360 (Turn), so that it is the
    // same whichever of them met it first.
    static std::uint64_t HeadingBits(double heading)
    {
        return std::bit_cast<std::uint64_t>(Turn(heading));
    }

    static double Turn(double heading)
    {
        double turn = std::fmod(heading, 360.0) + 0.0;
        if (turn < 0)
            turn += 360;
        return turn >= 360 ? 0 : turn;
    }

    // The footprint of `key`, made by `make` the first time (`now`) or once it has been asked
    // for `meetings` times before; null before, and, where `bounded`, once kMostKeys keys are
    // met or the footprints used hold kMostFootprintWords words. Those inside another
    // footprint are not bounded: a footprint is the same whichever band of a view makes it,
    // however many the band has made before.
    template <class Make>
    const Footprint* Find(const FootprintKey& key, bool now, Make&& make, bool bounded = true,
        std::uint32_t meetings = 1)
    {
        auto found = footprints_.find(key);
        if (found == footprints_.end()) {
            if (bounded && footprints_.size() >= kMostKeys)
                return nullptr;
            found = footprints_.emplace(key, Met {}).first;
        }
        Met& met = found->second;
        if (met.footprint == nullptr) {
            if (!now && met.times++ < meetings)
                return nullptr;
            if (bounded && used_ >= kMostFootprintWords)
                return nullptr;
            met.footprint = shelf_ != nullptr ? shelf_->Get(key, make) : nullptr;
            if (met.footprint == nullptr) {
                made_.push_back(std::make_unique<Footprint>(make()));
                met.footprint = made_.back().get();
            }
            const SampleBits& bits = met.footprint->bits;
            used_ += static_cast<std::size_t>(bits.Rows())
                * static_cast<std::size_t>(bits.WordsPerRow());
        }
        return met.footprint;
    }

    // How often a subtree `radius` pixels across is met and drawn as usual before its
    // footprint is made. Once, where the rules are fixed: a subtree that comes again comes
    // again at nearly every place its symbol stands. With random rules a subtree is one of
    // the variants of its symbol, and met again far less often, while making its footprint
    // walks it down to a sample at a cost that grows with its area, and a stamp saves little
    // more than stamping its children: there a subtree over a pixel across is met its radius
    // squared times (at most 64 below kStampPixels).
    std::uint32_t MeetingsBeforeFootprint(Coordinate radius) const
    {
        return !variants_ || radius <= 1 ? 1
                                         : static_cast<std::uint32_t>(std::ceil(radius * radius));
    }

    // Stamps a subtree coloured by depth level by level, each level's samples (those its
    // lines are the last to cover) in its colour, as Stamp does.
    bool StampLevels(PieceMask& mask, unsigned char symbol, std::int32_t depth,
        const PathSummaries::Summary& summary)
    {
        const FootprintKey key { symbol, depth, std::bit_cast<std::uint64_t>(turtle_.heading),
            kAnyPhase };
        const auto found = levelFootprints_.find(key);
        if (found == levelFootprints_.end()) {
            if (levelFootprints_.size() < kMostKeys)
                levelFootprints_.emplace(key, nullptr);
            return false;
        }
        if (found->second == nullptr) {
            if (used_ >= kMostFootprintWords)
                return false;
            madeLevels_.push_back(std::make_unique<std::vector<LevelFootprint>>(
                maker_.LevelSamples(symbol, depth, summary, turtle_.heading, turtle_.Stack())));
            found->second = madeLevels_.back().get();
            for (const LevelFootprint& level : *found->second)
                used_ += static_cast<std::size_t>(level.footprint.bits.Rows())
                    * static_cast<std::size_t>(level.footprint.bits.WordsPerRow());
        }

        constexpr Coordinate kSamples = SampleBits::kSamples;
        const auto x = std::llround((turtle_.at.x - view_.origin.x) * view_.scale * kSamples);
        const auto y = std::llround((turtle_.at.y - view_.origin.y) * view_.scale * kSamples);
        ++statistics.subtreesStamped;
        const std::size_t base = Nesting();
        for (const LevelFootprint& level : *found->second)
            mask.Stamp(level.footprint.bits, static_cast<int>(x) + level.footprint.left,
                static_cast<int>(y) + level.footprint.top,
                DepthColour(base + static_cast<std::size_t>(level.level)));
        return true;
    }

    static constexpr std::size_t kMostKeys = std::size_t { 1 } << 16;
    // 16 MB of samples.
    static constexpr std::size_t kMostFootprintWords = std::size_t { 1 } << 21;

    const GenerationMap& map_;
    PathTurtle turtle_;
    RoomLoan<PathTurtle> loan_;
    PathSummaries summaries_;
    ExploreView view_;
    VectorSink& sink_;
    ProgressCount progress_;
    bool pieces_;
    FootprintStore::Shelf* shelf_; // where footprints are shared, if anywhere
    FootprintMaker maker_;

    // How often a subtree was met, and its footprint once made.
    struct Met {
        const Footprint* footprint = nullptr;
        std::uint32_t times = 0;
    };

    // Per subtree and heading: its meetings and footprint.
    std::unordered_map<FootprintKey, Met, FootprintKeyHash> footprints_;
    std::size_t used_ = 0; // the words of the footprints stamped or ored from
    std::vector<std::unique_ptr<Footprint>> made_; // by this walk
    // The same per level, for subtrees coloured by depth: made by this walk, not shared.
    std::unordered_map<FootprintKey, const std::vector<LevelFootprint>*, FootprintKeyHash>
        levelFootprints_;
    std::vector<std::unique_ptr<std::vector<LevelFootprint>>> madeLevels_;
    // Per depth below kDeepestExplored, whether subtrees that deep are stamped (Shallow).
    std::unordered_map<std::int32_t, bool> shallow_;
    SymbolRoles roles_;
    std::optional<LineCount> linesLeft_; // where only so many lines more are drawn
    bool reachedLimit_ = false;
    bool variants_; // the symbols come in variants: byte codes of random rules
    LineWidths widths_;
    double sinkWidth_ = 1; // the width the sink draws at
    ViewColours colours_;
    PathExtent extent_;
    LineCount lineIndex_ = 0; // of the next line along the path
    std::size_t nestingBase_ = 0; // "[" open where an anchored walk placed the turtle
    std::vector<Colour> depthColours_; // per nesting level, from 0
    Coordinate longestStep_;
};

// Counts the lines of the final generation, passing every balanced subtree by its summary.
class LineWalk {
public:
    LineWalk(const GenerationMap& map, const FractalJob& job, const ProgressCallback& progress)
        : summaries_(map, job.angle, job.drawColour == job.backColour, job.roles, job.shape.get())
        , roles_(job.roles)
        , progress_(progress)
    {
    }

    bool Symbols(const char* symbols, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            switch (roles_.Of(symbols[i])) {
            case SymbolRole::Step:
                Add(1);
                deepest = std::max(deepest, level_);
                break;
            case SymbolRole::Push:
                ++level_;
                break;
            case SymbolRole::Pop:
                level_ -= level_ > 0; // a "]" without a "[" brings nothing back
                break;
            default:
                break;
            }
        return progress_.Add(count);
    }

    GenerationMap::Enter Decide(unsigned char symbol, std::int32_t depth)
    {
        const PathSummaries::Summary* summary = summaries_.Find(symbol, depth);
        if (summary == nullptr || !summary->balanced)
            return GenerationMap::Enter::Yes;
        Add(summary->lines);
        if (summary->hasLine)
            deepest = std::max(deepest, level_ + summary->nesting);
        return progress_.Add(summary->symbols) ? GenerationMap::Enter::Passed
                                               : GenerationMap::Enter::Stop;
    }

    bool Finish(std::uint64_t length) const { return progress_.Finish(length); }

    LineCount lines = 0;
    std::int64_t deepest = 0; // the deepest nesting level of a line

private:
    void Add(LineCount more)
    {
        if (__builtin_add_overflow(lines, more, &lines))
            lines = kMostLines;
    }

    PathSummaries summaries_;
    SymbolRoles roles_;
    ProgressCount progress_;
    std::int64_t level_ = 0;
};

} // namespace

DrawOutcome DrawView(VectorSink& sink, const FractalJob& job, const ViewRequest& request)
{
    return DrawView(sink, job, Rewriting(job), request);
}

DrawOutcome DrawView(
    VectorSink& sink, const FractalJob& job, const Rewriting& rewriting, const ViewRequest& request)
{
    if (!rewriting.Fits())
        return DrawOutcome::Finished;
    const GenerationMap& map = rewriting.Map();
    // Colours along the path and by depth are measured against the whole generation: its
    // lines counted first, from the summaries where they are balanced. That count hears a
    // cancel, and reports no symbols done.
    PathExtent extent;
    if (request.colours.by != LineColours::Scheme) {
        const ProgressCallback hearCancel
            = [&request](std::uint64_t) { return !request.progress || request.progress(0); };
        LineWalk lines(map, job, hearCancel);
        if (!ExploreGeneration(map, job.iterations, lines))
            return DrawOutcome::Cancelled;
        extent = { lines.lines, lines.deepest };
    }
    ViewWalk walk(map, job, request.view, sink, request.progress,
        request.detail == ViewDetail::LevelOfDetail, request.footprints, rewriting.Branches(),
        request.lines, request.lineWidth, request.colours, extent);
    if (!walk.InRange(map, job))
        return walk.Finish(rewriting.Length()) ? DrawOutcome::Finished : DrawOutcome::Cancelled;
    if (request.anchor != nullptr && !request.anchor->address.empty()) {
        AnchoredDrawing<ViewWalk> drawing(map, walk, request.view, request.lineWidth);
        AnchoredWalk<AnchoredDrawing<ViewWalk>> anchored(map, walk.Summaries(), job, drawing);
        // An address that names no anchor draws nothing.
        const bool complete = !anchored.Resolve(*request.anchor) || anchored.Walk();
        if (request.statistics)
            *request.statistics = walk.statistics;
        return complete && walk.Finish(rewriting.Length()) ? DrawOutcome::Finished
                                                           : DrawOutcome::Cancelled;
    }
    const bool complete = request.detail == ViewDetail::Full
        ? map.Expand(job.iterations,
            [&walk](
                const char* symbols, std::size_t count) { return walk.Symbols(symbols, count); })
        : ExploreGeneration(map, job.iterations, walk);
    if (request.statistics)
        *request.statistics = walk.statistics;
    return (complete || walk.ReachedLimit()) && walk.Finish(rewriting.Length())
        ? DrawOutcome::Finished
        : DrawOutcome::Cancelled;
}

DrawOutcome PathLines(const FractalJob& job, const Rewriting& rewriting, LineCount& lines,
    const ProgressCallback& progress)
{
    lines = 0;
    if (!rewriting.Fits())
        return DrawOutcome::Finished;
    const GenerationMap& map = rewriting.Map();
    LineWalk walk(map, job, progress);
    const bool complete = ExploreGeneration(map, job.iterations, walk);
    lines = walk.lines;
    return complete && walk.Finish(rewriting.Length()) ? DrawOutcome::Finished
                                                       : DrawOutcome::Cancelled;
}

LineCount LinesAtFraction(LineCount total, std::uint64_t numerator, std::uint64_t denominator)
{
    // total * n / d without the product: (q d + r) n / d = q n + r n / d, where r n < 2^128.
    const LineCount quotient = total / denominator;
    const LineCount remainder = total % denominator;
    return quotient * numerator + remainder * numerator / denominator;
}

} // namespace ramivex

// The point of the drawn lines nearest to a point, by branch and bound over the summaries'
// discs.

#include "engine/explore/path_walk.h"
#include "engine/explore_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ramivex {

namespace {

// The point of the segment from `a` to `b` nearest to `p`.
Vector2 NearestOnSegment(const Vector2& a, const Vector2& b, const Vector2& p)
{
    const Coordinate dx = b.x - a.x;
    const Coordinate dy = b.y - a.y;
    const Coordinate squared = dx * dx + dy * dy;
    if (squared == 0)
        return a;
    const Coordinate t = std::clamp(
        ((p.x - a.x) * dx + (p.y - a.y) * dy) / squared, Coordinate { 0 }, Coordinate { 1 });
    return { a.x + t * dx, a.y + t * dy };
}

// The squares of distances are compared: hypot in long double costs more than the rest of a
// step of the walk.
Coordinate SquaredDistance(const Vector2& a, const Vector2& b)
{
    const Coordinate dx = a.x - b.x;
    const Coordinate dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The nearest point found so far, its distance and the square of that.
struct Nearest {
    bool found = false;
    Vector2 point;
    Coordinate distance = std::numeric_limits<Coordinate>::infinity();
    Coordinate squared = std::numeric_limits<Coordinate>::infinity();
};

// Walks the path by the summaries: a subtree that draws no line, or whose disc lies farther
// from the target than the nearest point found so far or than `limit`, is passed; the first
// and last lines of a subtree give points on the path before it is looked into, so the bound
// tightens early. The nearest point lies within the limit, or is nearer than it, when the
// walk finds one there.
class NearestWalk {
public:
    NearestWalk(PathSummaries& summaries, const FractalJob& job, Vector2 target,
        ProgressCount& progress, BranchRoom& room, Nearest& nearest, Coordinate limit)
        : turtle_(job)
        , loan_(turtle_, room)
        , summaries_(summaries)
        , target_(target)
        , progress_(progress)
        , nearest_(nearest)
        , limit_(limit)
    {
    }

    bool Symbols(const char* symbols, std::size_t count)
    {
        turtle_.Walk(symbols, count, [this](const Vector2& from, const Vector2& to) {
            Consider(NearestOnSegment(from, to, target_));
        });
        return progress_.Add(count);
    }

    GenerationMap::Enter Decide(unsigned char symbol, std::int32_t depth)
    {
        const PathSummaries::Summary* summary = summaries_.Find(symbol, depth);
        if (summary == nullptr || !summary->balanced)
            return GenerationMap::Enter::Yes;
        if (summary->hasLine) {
            const Direction& heading = turtle_.Heading();
            const Vector2 first = Rotate(summary->firstLine, heading);
            const Vector2 last = Rotate(summary->lastLine, heading);
            Consider({ turtle_.at.x + first.x, turtle_.at.y + first.y });
            Consider({ turtle_.at.x + last.x, turtle_.at.y + last.y });
            const Vector2 offset = Rotate(summary->centre, heading);
            const Vector2 centre { turtle_.at.x + offset.x, turtle_.at.y + offset.y };
            // The slack covers the rounding of turned summaries.
            const Coordinate reach = summary->radius * (1 + 0x1p-30L);
            // Its disc reaches nearer than the bound.
            const Coordinate within = std::min(nearest_.distance, limit_) + reach;
            if (!std::isfinite(within) || SquaredDistance(centre, target_) < within * within)
                return GenerationMap::Enter::Yes;
        }
        turtle_.Pass(*summary);
        return progress_.Add(summary->symbols) ? GenerationMap::Enter::Passed
                                               : GenerationMap::Enter::Stop;
    }

private:
    void Consider(const Vector2& candidate)
    {
        const Coordinate squared = SquaredDistance(candidate, target_);
        if (!nearest_.found || squared < nearest_.squared)
            nearest_ = { true, candidate, std::sqrt(squared), squared };
    }

    PathTurtle turtle_;
    RoomLoan<PathTurtle> loan_;
    PathSummaries& summaries_;
    Vector2 target_;
    ProgressCount& progress_;
    Nearest& nearest_;
    Coordinate limit_;
};

// The limit of the first walk, in steps, how much each further walk widens it, and the share
// of the distance found within which the gap to the nearest line is no longer halved.
constexpr Coordinate kFirstLimit = 0.125L;
constexpr Coordinate kLimitGrowth = 2;
constexpr Coordinate kCloseEnough = 0x1p-10L;

} // namespace

DrawOutcome NearestLinePoint(
    const FractalJob& job, Vector2 target, NearestPoint& nearest, const ProgressCallback& progress)
{
    return NearestLinePoint(
        job, Rewriting(job.axiom, job.rules, job.iterations), target, nearest, progress);
}

DrawOutcome NearestLinePoint(const FractalJob& job, const Rewriting& rewriting, Vector2 target,
    NearestPoint& nearest, const ProgressCallback& progress)
{
    nearest = {};
    if (!rewriting.Fits())
        return DrawOutcome::Finished;
    const GenerationMap& map = rewriting.Map();
    PathSummaries summaries(
        map, job.angle, job.drawColour == job.backColour, job.roles, job.shape.get());
    if (!PathInRange(map, summaries, job))
        return DrawOutcome::Finished;
    // The walk goes in the path's order, so one with no other bound than the nearest point
    // found so far looks deep into every subtree met early whose disc reaches nearer than
    // that, also far from the target. Walks within a limit that grows from a share of a step
    // look only near the target, and the first that finds a point within its limit has found
    // the nearest one; every point found stays as the bound of the next walk.
    ProgressCount count(progress);
    Nearest found;
    Coordinate limit = kFirstLimit;
    for (;;) {
        NearestWalk walk(summaries, job, target, count, rewriting.Branches(), found, limit);
        if (!ExploreGeneration(map, job.iterations, walk))
            return DrawOutcome::Cancelled;
        // Every walk meets the first line of the drawing, where it has one.
        if (!found.found || found.distance <= limit)
            break;
        // No line comes nearer than the limit; the nearest one lies between it and the point
        // found. Far from the drawing that gap is wide, and every subtree whose disc reaches
        // into it is looked into by a walk that goes beyond it: halving the gap costs little
        // while the limit stays below the nearest line.
        const Coordinate below = limit;
        if (found.distance > below * kLimitGrowth)
            limit = below * kLimitGrowth;
        else if (found.distance - below > found.distance * kCloseEnough)
            limit = below + (found.distance - below) / 2;
        else
            limit = std::numeric_limits<Coordinate>::infinity();
    }
    nearest = { found.found, found.point, found.found ? found.distance : 0 };
    return DrawOutcome::Finished;
}

} // namespace ramivex

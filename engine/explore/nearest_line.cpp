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

Coordinate Distance(const Vector2& a, const Vector2& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Walks the path by the summaries: a subtree that draws no line, or whose disc lies farther
// from the target than the nearest point found so far, is passed; the first and last lines of
// a subtree give points on the path before it is looked into, so the bound tightens early.
class NearestWalk {
public:
    NearestWalk(PathSummaries& summaries, const FractalJob& job, Vector2 target,
        const ProgressCallback& progress, BranchRoom& room)
        : turtle_(job)
        , loan_(turtle_, room)
        , summaries_(summaries)
        , target_(target)
        , progress_(progress)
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
            if (Distance(centre, target_) - reach < distance)
                return GenerationMap::Enter::Yes;
        }
        turtle_.Pass(*summary);
        return progress_.Add(summary->symbols) ? GenerationMap::Enter::Passed
                                               : GenerationMap::Enter::Stop;
    }

    bool found = false;
    Vector2 point;
    Coordinate distance = std::numeric_limits<Coordinate>::infinity();

private:
    void Consider(const Vector2& candidate)
    {
        const Coordinate d = Distance(candidate, target_);
        if (!found || d < distance) {
            found = true;
            point = candidate;
            distance = d;
        }
    }

    PathTurtle turtle_;
    RoomLoan<PathTurtle> loan_;
    PathSummaries& summaries_;
    Vector2 target_;
    ProgressCount progress_;
};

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
    NearestWalk walk(summaries, job, target, progress, rewriting.Branches());
    if (!ExploreGeneration(map, job.iterations, walk))
        return DrawOutcome::Cancelled;
    nearest = { walk.found, walk.point, walk.found ? walk.distance : 0 };
    return DrawOutcome::Finished;
}

} // namespace ramivex

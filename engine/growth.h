#pragma once

#include "engine/rewriting.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace ramivex {

// Growth between two generations, for the explore views of an animation.
//
// A frame at generation g + t (0 <= t <= 1) draws generation g + 1 with what the last
// rewriting added opened by the fraction t. Each symbol of generation g that the rules rewrite
// stands for its replacement, in which:
// - every turn turns by t times the angle ("|" by t times 180 degrees);
// - every step and move is a + (1 - a) t long. Where the symbol rewritten is a step and its
//   replacement's trunk (outside the brackets it opens) holds n steps, a = 1 / n for those: at
//   t = 0 the replacement is one straight step as long as the symbol (and likewise for a
//   move and the moves of its trunk). Everywhere else a = 0: new branches, moves among a
//   step's steps, and what a symbol that takes no step (as "X") is rewritten to grow from
//   nothing.
// What generation g held already (the symbols no rule rewrites, and the brackets and colour
// codes of the replacements) keeps its full steps and turns. At t = 0 the path is that of
// generation g, at t = 1 that of generation g + 1, both exactly.
//
// The stage is drawn as a job of its own: generation g + 1 of rules in which every turn and step
// that the last rewriting writes has a byte of its own, whose length and angle the job's
// PathShape sets for each t.
class GrowthStage {
public:
    // The stage from `generation` (at least 0) to the next of `job`; none where a rule's
    // replacement has no room for codes of its own (more than about a hundred distinct
    // symbols, as random rules may have) or the rewriting does not fit the budget. Throws
    // std::bad_alloc as Rewriting does.
    static std::optional<GrowthStage> Of(const FractalJob& job, std::int32_t generation);

    GrowthStage(GrowthStage&&) noexcept;
    GrowthStage& operator=(GrowthStage&&) noexcept;
    ~GrowthStage();

    std::int32_t Generation() const { return generation_; }

    // The job of the frame at `generation` + t, with its shape; 0 <= t <= 1.
    FractalJob At(double t) const;

    // The rewriting state of the stage's jobs (one drawing at a time, as for any state).
    const Rewriting& State() const { return *rewriting_; }

private:
    GrowthStage() = default;

    // What a byte of the replacements stands for: its turn opens, or its step grows from
    // `from` of its length.
    struct Opening {
        bool turn = false;
        double angle = 0; // of the turn at t = 1
        double from = 0;
    };

    std::int32_t generation_ = 0;
    FractalJob job_; // the marked rules at generation + 1, without a shape
    std::array<std::optional<Opening>, 256> openings_ {};
    std::unique_ptr<Rewriting> rewriting_;
};

} // namespace ramivex

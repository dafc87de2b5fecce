#pragma once

#include "engine/alphabet.h"
#include "engine/branches.h"
#include "engine/colour.h"
#include "engine/definition_reader.h"
#include "engine/drawing_surface.h"
#include "engine/random_rules.h"
#include "engine/symbol_role.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ramivex {

class GenerationMap;

// Called during a long drawing with the number of symbols of the final generation walked so
// far (out of GenerationLength); returning false cancels the drawing. It is called whenever
// the count passes a multiple of 2^20 symbols and once at the end; a stretch of the drawing
// that lies outside the area and is passed over in one jump reports once, with the count
// after it.
using ProgressCallback = std::function<bool(std::uint64_t symbolsDone)>;

enum class DrawOutcome { Finished, Cancelled };

// The ideal path of the explore views with steps and turns of their own per byte: the frames
// of a growing animation, where the steps and turns that the last rewriting added open
// gradually (engine/growth.h). The designed drawing never looks at it.
struct PathShape {
    std::array<double, 256> step {}; // the length of each byte's Step or Move
    std::array<double, 256> angle {}; // the angle of each byte's TurnLeft or TurnRight
    friend bool operator==(const PathShape&, const PathShape&) = default;
};

// Everything DrawFractal takes besides the surface, in one record.
struct FractalJob {
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t displacement = 0;
    std::int32_t iterations = 0;
    std::string axiom; // after the alphabet options
    TRules rules; // split by CheckRule
    double angle = 0.0;
    Colour drawColour = kBlack;
    Colour backColour = kBlack;
    double heading = 0.0; // degrees, the heading of the first step
    SymbolRoles roles = SymbolRoles::Default(); // what each symbol does when drawn
    // The symbol each byte of the axiom and the rules stands for: the byte itself, but for
    // the (variable, variant) codes of random rules (engine/random_rules.h), whose role is
    // that of their variable.
    std::array<unsigned char, 256> symbolOf = kIdentitySymbols;
    // For views that draw lines at their width: the first line's width in pixels of the whole
    // view, and what each "!" multiplies the width by.
    double lineWidth = 1.0;
    double widthFactor = kDefaultWidthFactor;
    // Where given, the explore views walk the ideal path with these steps and turns instead of
    // steps of length 1 and turns by `angle`.
    std::shared_ptr<const PathShape> shape = nullptr;
};

// Whether two jobs' explore views walk the same ideal path shape: both unit steps and turns
// by the angle, or equal shapes.
inline bool SameShape(const FractalJob& a, const FractalJob& b)
{
    return a.shape == b.shape || (a.shape && b.shape && *a.shape == *b.shape);
}

// `job` with its rules as random rules from `seed` (chances: a weight per rule, or none):
// the axiom and rules MakeRandomRules makes of the job's, with their symbolOf, and each byte
// code with the role of its variable.
FractalJob WithRandomRules(
    FractalJob job, std::uint32_t seed, const std::vector<std::uint32_t>& chances);

// The job that draws `definition`, read without error, from (x0, y0) with steps of
// `displacement` pixels in `scheme`, with the definition's heading and symbol roles;
// WithRandomRules of it with the definition's seed and chances when it has a seed.
FractalJob JobOf(const FractalDefinition& definition, std::int32_t x0 = 0, std::int32_t y0 = 0,
    std::int32_t displacement = 0, ColourScheme scheme = { kBlack, kBlack });

// Grows the axiom for `iterations` generations and draws the last one on a freshly cleared
// surface: the picture of drawing every generation in turn, each on a cleared surface. The
// generations are never built as strings: memory grows with the iterations and the rules,
// not with the string length. The caller has checked CheckRewritingBudget; a definition that
// fails it leaves the surface cleared and nothing drawn. Negative iterations count as 0. The
// rules are as CheckRule leaves them, with one-character variables; any other rule is
// ignored here and in the functions below.
void DrawFractal(DrawingSurface& surface, std::int32_t x0, std::int32_t y0,
    std::int32_t displacement, std::int32_t iterations, const std::string& axiom,
    const TRules& rules, double angle, Colour drawColour, Colour backColour);

// The same, with progress and cancel. After a cancel the surface holds what was drawn so far.
DrawOutcome DrawFractal(
    DrawingSurface& surface, const FractalJob& job, const ProgressCallback& progress);

// The copies of the axiom a drawing holds while it draws, counted into its memory: the
// definition's text, the axiom read from it, the job's, the rewriting state's and a view's
// footprint store's.
inline constexpr std::uint64_t kAxiomCopies = 5;

// The rewriting of one definition at its number of iterations, built once and shared by the
// budget check, the length, the symbol counts and the drawing (or the expansion) of a run.
// The constructor builds all the rewriting state a drawing needs, the reserve of its cursors
// and of the turtle states its deepest nesting of branches saves included, and throws
// std::bad_alloc (or std::length_error) when memory runs out; once built, nothing more is allocated
// for the rewriting. Nothing is expanded at 0 iterations, nor when the budget is exceeded.
class Rewriting {
public:
    // What the state is for: drawing only, or also streaming the whole generation.
    enum class Use { Draw, DrawAndExpand };

    // Without `reserve` the cursors are left to the drawing itself to reserve: for the
    // budget and the counts alone. `roles` say which bytes draw a line and which open and
    // close branches.
    Rewriting(const std::string& axiom, const TRules& rules, std::int32_t iterations,
        Use use = Use::Draw, bool reserve = true,
        const SymbolRoles& roles = SymbolRoles::Default());

    // The rewriting of `job`: its axiom, rules, iterations and roles, shown as its symbolOf.
    explicit Rewriting(const FractalJob& job, Use use = Use::Draw, bool reserve = true);
    Rewriting(Rewriting&&) noexcept;
    Rewriting& operator=(Rewriting&&) noexcept;
    ~Rewriting();

    // CheckRewritingBudget's answer.
    DefinitionError Budget() const;

    // False when the budget is exceeded: nothing is drawn or expanded then.
    bool Fits() const { return fits_; }

    // The bytes that drawing the generation needs: the map's (its drawing allowance included,
    // also at 0 iterations), kAxiomCopies bytes per symbol of the axiom, and kBytesPerBranch
    // for each level of the deepest nesting of branches; UINT64_MAX when it does not fit.
    std::uint64_t MemoryNeeded() const { return memoryNeeded_; }

    // The most branches open at once in the generation (0 when it does not fit).
    std::uint64_t Nesting() const { return nesting_; }

    // How many drawings of the generation fit into the budget side by side, each with a
    // rewriting state and saved states of its own (the drawing allowance and the axiom's
    // copies but one counted once): how many bands a view may draw at once on threads of
    // their own. At least 1 and at most `wanted`.
    std::uint32_t DrawingsAtOnce(std::uint32_t wanted) const;

    // GenerationLength's and GenerationSymbolCounts's answers, worked out on the first call
    // (which, like the other members, must not race with another). The counts are of the
    // symbols the bytes stand for (ShowAs).
    std::uint64_t Length() const;

    // The symbols the bytes of the generation stand for, as SymbolCounts and
    // ExpandGeneration show them: a job's symbolOf. The identity until called.
    void ShowAs(const std::array<unsigned char, 256>& symbolOf);

    const std::array<unsigned char, 256>& Shown() const { return shown_; }

    const std::array<std::uint64_t, 256>& SymbolCounts() const;

    std::int32_t Iterations() const { return iterations_; }

    Use For() const { return use_; }

    const GenerationMap& Map() const { return *map_; }

    // The room for saved states reserved for the drawing's walk, Nesting() x kBytesPerBranch
    // bytes, which the designed walk and the explore walks borrow; one drawing at a time.
    BranchRoom& Branches() const { return branches_; }

private:
    std::unique_ptr<GenerationMap> map_;
    std::int32_t iterations_;
    Use use_;
    bool fits_ = false;
    std::uint64_t memoryNeeded_ = UINT64_MAX;
    std::uint64_t nesting_ = 0;
    std::uint64_t axiomBytes_ = 0;
    mutable BranchRoom branches_;
    mutable bool counted_ = false;
    mutable std::uint64_t length_ = 0;
    mutable std::array<std::uint64_t, 256> counts_ {};
    std::array<unsigned char, 256> shown_ = kIdentitySymbols;
};

// The error, of kind DefinitionText, of a definition whose rewriting state or drawing does
// not fit into the memory there is (std::bad_alloc while it is built or drawn).
DefinitionError OutOfMemoryError();

// DrawFractal with the rewriting state built for `job` (its axiom, rules and iterations).
DrawOutcome DrawFractal(DrawingSurface& surface, const FractalJob& job, const Rewriting& rewriting,
    const ProgressCallback& progress);

// ExpandGeneration with the rewriting state built for its definition, for DrawAndExpand.
bool ExpandGeneration(
    const Rewriting& rewriting, const std::function<bool(std::string_view chunk)>& sink);

// An error of kind DefinitionText when drawing the definition would need more than 256 MB
// of rewriting state (a rule that grows at every one of billions of generations, or rules
// that make strings of tens of millions of symbols in one generation), the turtle states that
// the deepest nesting of branches saves at once included; no error otherwise.
// Rules that do not grow pass at any number of iterations.
DefinitionError CheckRewritingBudget(
    const std::string& axiom, const TRules& rules, std::int32_t iterations);

// The number of symbols of the final generation, saturating at UINT64_MAX; computed
// without expanding it.
std::uint64_t GenerationLength(
    const std::string& axiom, const TRules& rules, std::int32_t iterations);

// How often each byte value occurs in the final generation, saturating at UINT64_MAX.
std::array<std::uint64_t, 256> GenerationSymbolCounts(
    const std::string& axiom, const TRules& rules, std::int32_t iterations);

// Streams the final generation to `sink` in chunks of at most 65536 symbols, in order; stops
// early, returning false, when `sink` returns false. Streams nothing and returns false for a
// definition that fails CheckRewritingBudget.
bool ExpandGeneration(const std::string& axiom, const TRules& rules, std::int32_t iterations,
    const std::function<bool(std::string_view chunk)>& sink);

} // namespace ramivex

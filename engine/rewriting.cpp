#include "engine/rewriting.h"

#include "engine/branches.h"
#include "engine/internal/generation_map.h"
#include "engine/internal/saturating.h"

#include <algorithm>

namespace ramivex {

Rewriting::Rewriting(const std::string& axiom, const TRules& rules, std::int32_t iterations,
    Use use, bool reserve, const SymbolRoles& roles)
    : map_(std::make_unique<GenerationMap>(axiom, rules, iterations,
        use == Use::Draw ? GenerationMap::Tail::UntilLastLine : GenerationMap::Tail::Whole, roles))
    , iterations_(iterations)
    , use_(use)
    , axiomBytes_(axiom.size())
{
    // Besides the rewriting state, the drawing holds the axiom's copies and the states that
    // the deepest nesting of branches saves at once, also where nothing is rewritten.
    if (map_->Fits()) {
        nesting_ = BranchNesting(*map_, axiom, iterations, roles);
        const std::uint64_t held
            = SaturatingAdd(map_->MemoryNeeded(), SaturatingMultiply(axiom.size(), kAxiomCopies));
        const std::uint64_t budget = GenerationMap::kMemoryBudget;
        fits_ = held <= budget && nesting_ <= (budget - held) / kBytesPerBranch;
        if (fits_)
            memoryNeeded_ = held + nesting_ * kBytesPerBranch;
    }
    if (reserve && fits_) {
        map_->ReserveCursors();
        branches_ = BranchRoom(nesting_ * kBytesPerBranch);
    }
}

FractalJob WithRandomRules(
    FractalJob job, std::uint32_t seed, const std::vector<std::uint32_t>& chances)
{
    RandomRules random = MakeRandomRules(job.axiom, job.rules, seed, chances);
    job.axiom = std::move(random.axiom);
    job.rules = std::move(random.rules);
    job.symbolOf = random.symbolOf;
    for (std::size_t byte = 0; byte < job.symbolOf.size(); ++byte)
        job.roles.Set(static_cast<char>(byte), job.roles[job.symbolOf[byte]]);
    return job;
}

FractalJob JobOf(const FractalDefinition& definition, std::int32_t x0, std::int32_t y0,
    std::int32_t displacement, ColourScheme scheme)
{
    FractalJob job { x0, y0, displacement, definition.iterations, definition.axiom,
        definition.rules, definition.angle, scheme.drawColour, scheme.backColour,
        definition.heading, definition.roles };
    job.lineWidth = definition.width.value_or(1.0);
    job.widthFactor = definition.widthFactor.value_or(kDefaultWidthFactor);
    if (definition.seed)
        return WithRandomRules(std::move(job), *definition.seed, definition.chances);
    return job;
}

std::uint32_t Rewriting::DrawingsAtOnce(std::uint32_t wanted) const
{
    if (!fits_ || wanted <= 1)
        return 1;
    const std::uint64_t shared
        = GenerationMap::kDrawingAllowance + (kAxiomCopies - 1) * axiomBytes_;
    const std::uint64_t each = memoryNeeded_ - shared;
    if (each == 0)
        return wanted;
    return static_cast<std::uint32_t>(
        std::clamp<std::uint64_t>((GenerationMap::kMemoryBudget - shared) / each, 1, wanted));
}

const std::array<std::uint64_t, 256>& Rewriting::SymbolCounts() const
{
    if (!counted_) {
        const std::array<std::uint64_t, 256> counts = map_->SymbolCounts(iterations_);
        counts_ = {};
        for (std::size_t byte = 0; byte < counts.size(); ++byte) {
            counts_[shown_[byte]] = SaturatingAdd(counts_[shown_[byte]], counts[byte]);
            length_ = SaturatingAdd(length_, counts[byte]);
        }
        counted_ = true;
    }
    return counts_;
}

void Rewriting::ShowAs(const std::array<unsigned char, 256>& symbolOf)
{
    shown_ = symbolOf;
    counted_ = false;
    length_ = 0;
}

std::uint64_t Rewriting::Length() const
{
    SymbolCounts();
    return length_;
}

Rewriting::Rewriting(const FractalJob& job, Use use, bool reserve)
    : Rewriting(job.axiom, job.rules, job.iterations, use, reserve, job.roles)
{
    ShowAs(job.symbolOf);
}

Rewriting::Rewriting(Rewriting&&) noexcept = default;
Rewriting& Rewriting::operator=(Rewriting&&) noexcept = default;
Rewriting::~Rewriting() = default;

DefinitionError Rewriting::Budget() const
{
    if (fits_)
        return {};
    return { "Too many iterations: drawing this fractal would need more than 256 MB of memory",
        ErrorKind::DefinitionText };
}

DefinitionError OutOfMemoryError()
{
    return { "Not enough memory: drawing this fractal needs more memory than is available",
        ErrorKind::DefinitionText };
}

DefinitionError CheckRewritingBudget(
    const std::string& axiom, const TRules& rules, std::int32_t iterations)
{
    return Rewriting(axiom, rules, iterations, Rewriting::Use::Draw, false).Budget();
}

std::uint64_t GenerationLength(
    const std::string& axiom, const TRules& rules, std::int32_t iterations)
{
    return Rewriting(axiom, rules, iterations, Rewriting::Use::Draw, false).Length();
}

std::array<std::uint64_t, 256> GenerationSymbolCounts(
    const std::string& axiom, const TRules& rules, std::int32_t iterations)
{
    return Rewriting(axiom, rules, iterations, Rewriting::Use::Draw, false).SymbolCounts();
}

bool ExpandGeneration(const std::string& axiom, const TRules& rules, std::int32_t iterations,
    const std::function<bool(std::string_view chunk)>& sink)
{
    return ExpandGeneration(
        Rewriting(axiom, rules, iterations, Rewriting::Use::DrawAndExpand), sink);
}

bool ExpandGeneration(
    const Rewriting& rewriting, const std::function<bool(std::string_view chunk)>& sink)
{
    const GenerationMap& map = rewriting.Map();
    if (rewriting.For() != Rewriting::Use::DrawAndExpand || !rewriting.Fits())
        return false;
    const std::int32_t iterations = rewriting.Iterations();
    // Pieces are gathered into chunks of up to kChunk symbols.
    constexpr std::size_t kChunk = 1 << 16;
    std::string buffer;
    buffer.reserve(kChunk);
    const std::array<unsigned char, 256>& shown = rewriting.Shown();
    const bool identity = shown == kIdentitySymbols;
    // The bytes the sink sees are the symbols they stand for.
    const auto handOver = [&] {
        if (!identity)
            for (char& symbol : buffer)
                symbol = static_cast<char>(shown[static_cast<unsigned char>(symbol)]);
        return sink(buffer);
    };
    const bool complete = map.Expand(iterations, [&](const char* symbols, std::size_t count) {
        while (count != 0) {
            const std::size_t part = std::min(count, kChunk - buffer.size());
            buffer.append(symbols, part);
            symbols += part;
            count -= part;
            if (buffer.size() == kChunk) {
                if (!handOver())
                    return false;
                buffer.clear();
            }
        }
        return true;
    });
    if (!complete)
        return false;
    return buffer.empty() || handOver();
}

} // namespace ramivex

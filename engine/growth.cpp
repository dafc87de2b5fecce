#include "engine/growth.h"

#include "engine/internal/generation_map.h"

#include <bit>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ramivex {

namespace {

bool Steps(SymbolRole role)
{
    return role == SymbolRole::Step || role == SymbolRole::Move;
}

bool Turns(SymbolRole role)
{
    return IsTurn(role) || role == SymbolRole::TurnAround;
}

} // namespace

GrowthStage::GrowthStage(GrowthStage&&) noexcept = default;
GrowthStage& GrowthStage::operator=(GrowthStage&&) noexcept = default;
GrowthStage::~GrowthStage() = default;

std::optional<GrowthStage> GrowthStage::Of(const FractalJob& job, std::int32_t generation)
{
    // One generation's replacement of every symbol, as the rewriting makes it.
    const Rewriting once(job.axiom, job.rules, 1, Rewriting::Use::Draw, false, job.roles);
    if (!once.Fits())
        return std::nullopt;
    const GenerationMap& map = once.Map();
    std::array<bool, 256> used {};
    for (const unsigned char symbol : map.Reachable())
        used[symbol] = true;
    for (const char symbol : job.axiom)
        used[static_cast<unsigned char>(symbol)] = true;
    std::vector<unsigned char> free;
    for (int byte = 255; byte >= 128; --byte)
        if (!used[static_cast<std::size_t>(byte)])
            free.push_back(static_cast<unsigned char>(byte));

    GrowthStage stage;
    stage.generation_ = generation;
    stage.job_ = job;
    stage.job_.iterations = generation + 1;
    stage.job_.shape = nullptr;
    FractalJob& marked = stage.job_;

    // The code of each (symbol, start of its growth) of a replacement; turns have one each.
    std::map<std::pair<unsigned char, std::uint64_t>, unsigned char> codes;
    const auto codeOf = [&](unsigned char symbol, double from) -> int {
        const SymbolRole role = job.roles[symbol];
        if (!Steps(role) && !Turns(role))
            return symbol;
        const std::pair key { symbol, Turns(role) ? 0 : std::bit_cast<std::uint64_t>(from) };
        if (const auto found = codes.find(key); found != codes.end())
            return found->second;
        if (free.empty())
            return -1;
        const unsigned char code = free.back();
        free.pop_back();
        codes.emplace(key, code);
        used[code] = true;
        marked.roles.Set(
            static_cast<char>(code), role == SymbolRole::TurnAround ? SymbolRole::TurnLeft : role);
        marked.symbolOf[code] = job.symbolOf[symbol];
        stage.openings_[code] = Opening { .turn = Turns(role),
            .angle = role == SymbolRole::TurnAround ? 180.0 : job.angle,
            .from = from };
        return code;
    };

    // The replacement of each symbol the rules rewrite, in codes: where its symbols come from,
    // which rule's replacement and which part of it.
    std::array<std::optional<std::string>, 256> replaced;
    for (const unsigned char symbol : map.Reachable()) {
        const std::string_view expansion = map.Expansion(symbol);
        if (expansion.size() == 1 && static_cast<unsigned char>(expansion[0]) == symbol)
            continue;
        // Along the trunk, the children that do what the symbol does (steps for a step, moves
        // for a move) share its length at t = 0.
        const SymbolRole own = job.roles[symbol];
        std::size_t sharing = 0;
        int depth = 0;
        for (const char child : expansion) {
            const SymbolRole role = job.roles.Of(child);
            depth += role == SymbolRole::Push ? 1 : (role == SymbolRole::Pop && depth > 0 ? -1 : 0);
            if (depth == 0 && Steps(own) && role == own)
                ++sharing;
        }
        const double trunkFrom = sharing > 0 ? 1.0 / static_cast<double>(sharing) : 0.0;
        std::string codesOf;
        codesOf.reserve(expansion.size());
        depth = 0;
        for (const char child : expansion) {
            const SymbolRole role = job.roles.Of(child);
            if (role == SymbolRole::Push)
                ++depth;
            else if (role == SymbolRole::Pop && depth > 0)
                --depth;
            const int code = codeOf(
                static_cast<unsigned char>(child), depth == 0 && role == own ? trunkFrom : 0.0);
            if (code < 0)
                return std::nullopt;
            codesOf.push_back(static_cast<char>(code));
        }
        replaced[symbol] = std::move(codesOf);
    }

    // The rules are applied one after another within a generation, so each writes codes that
    // no rule rewrites (one for every byte it writes), and the last rules turn those into
    // the bytes they stand for. A code of a replacement's own is rewritten as the symbol it
    // stands for, or becomes that symbol where no rule rewrites it.
    std::array<int, 256> passing;
    passing.fill(-1);
    const auto pass = [&](std::string_view target, std::string& out) {
        for (const char byte : target) {
            int& code = passing[static_cast<unsigned char>(byte)];
            if (code < 0) {
                if (free.empty())
                    return false;
                code = free.back();
                free.pop_back();
            }
            out.push_back(static_cast<char>(code));
        }
        return true;
    };
    marked.rules.clear();
    const auto addRule = [&](unsigned char variable, std::string_view target) {
        std::string transformation;
        if (!pass(target, transformation))
            return false;
        marked.rules.push_back({ "\"" + transformation + "\"",
            std::string(1, static_cast<char>(variable)), transformation });
        return true;
    };
    for (const unsigned char symbol : map.Reachable())
        if (replaced[symbol] && !addRule(symbol, *replaced[symbol]))
            return std::nullopt;
    for (const auto& [key, code] : codes) {
        const unsigned char symbol = key.first;
        if (!addRule(code,
                replaced[symbol] ? std::string_view(*replaced[symbol])
                                 : std::string_view(reinterpret_cast<const char*>(&key.first), 1)))
            return std::nullopt;
    }
    for (int byte = 0; byte < 256; ++byte)
        if (passing[static_cast<std::size_t>(byte)] >= 0)
            marked.rules.push_back({ std::string("\"") + static_cast<char>(byte) + "\"",
                std::string(1, static_cast<char>(passing[static_cast<std::size_t>(byte)])),
                std::string(1, static_cast<char>(byte)) });

    stage.rewriting_ = std::make_unique<Rewriting>(marked);
    if (!stage.rewriting_->Fits())
        return std::nullopt;
    return stage;
}

FractalJob GrowthStage::At(double t) const
{
    auto shape = std::make_shared<PathShape>();
    shape->step.fill(1.0);
    shape->angle.fill(job_.angle);
    for (std::size_t byte = 0; byte < openings_.size(); ++byte)
        if (const std::optional<Opening>& opening = openings_[byte]) {
            if (opening->turn)
                shape->angle[byte] = opening->angle * t;
            else
                shape->step[byte] = opening->from + (1 - opening->from) * t;
        }
    FractalJob job = job_;
    job.shape = std::move(shape);
    return job;
}

} // namespace ramivex

#include "engine/branches.h"

#include "engine/internal/generation_map.h"
#include "engine/internal/stop_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace ramivex {

namespace {

// Max-plus arithmetic: kNone stands for "no path", kCap bounds every value.
constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min() / 4;
constexpr std::int64_t kCap = std::int64_t { 1 } << 62;

using Matrix = std::vector<std::vector<std::int64_t>>;

std::int64_t Plus(std::int64_t a, std::int64_t b)
{
    if (a == kNone || b == kNone)
        return kNone;
    return std::min(a + b, kCap);
}

Matrix Product(const Matrix& a, const Matrix& b)
{
    const std::size_t n = a.size();
    Matrix product(n, std::vector<std::int64_t>(n, kNone));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < n; ++k) {
            if (a[i][k] == kNone)
                continue;
            for (std::size_t j = 0; j < n; ++j)
                product[i][j] = std::max(product[i][j], Plus(a[i][k], b[k][j]));
        }
    return product;
}

std::vector<std::int64_t> Apply(const Matrix& a, const std::vector<std::int64_t>& v)
{
    std::vector<std::int64_t> result(v.size(), kNone);
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::int64_t* const row = a[i].data();
        std::int64_t most = kNone;
        for (std::size_t j = 0; j < v.size(); ++j)
            if (row[j] != kNone)
                most = std::max(most, Plus(row[j], v[j]));
        result[i] = most;
    }
    return result;
}

std::int64_t Change(char symbol, const SymbolRoles& roles)
{
    const SymbolRole role = roles.Of(symbol);
    return role == SymbolRole::Push ? 1 : role == SymbolRole::Pop ? -1 : 0;
}

bool IsBranch(char symbol, const SymbolRoles& roles)
{
    const SymbolRole role = roles.Of(symbol);
    return role == SymbolRole::Push || role == SymbolRole::Pop;
}

} // namespace

BranchRoom::BranchRoom(std::uint64_t bytes)
{
    if (bytes == 0)
        return;
    if (bytes > std::numeric_limits<std::size_t>::max())
        throw std::bad_alloc();
    data_ = static_cast<std::byte*>(::operator new(static_cast<std::size_t>(bytes)));
    bytes_ = static_cast<std::size_t>(bytes);
}

BranchRoom::~BranchRoom()
{
    ::operator delete(data_);
}

std::string CheckBranches(std::string_view symbols, std::string_view owner)
{
    std::uint64_t open = 0;
    for (const char symbol : symbols) {
        if (symbol == '[') {
            ++open;
        } else if (symbol == ']') {
            if (open == 0)
                return "Invalid " + std::string(owner) + " branches: ] without [";
            --open;
        }
    }
    if (open != 0)
        return "Invalid " + std::string(owner) + " branches: [ not closed";
    return {};
}

std::uint64_t BranchNesting(std::string_view symbols, const SymbolRoles& roles)
{
    std::int64_t open = 0;
    std::int64_t deepest = 0;
    for (const char symbol : symbols) {
        open += Change(symbol, roles);
        deepest = std::max(deepest, open);
    }
    return static_cast<std::uint64_t>(deepest);
}

std::uint64_t BranchNesting(const GenerationMap& map, std::string_view axiom,
    std::int32_t iterations, const SymbolRoles& roles, StopCheck* stop)
{
    const std::vector<unsigned char>& reachable = map.Reachable();
    if (iterations <= 0
        || std::none_of(reachable.begin(), reachable.end(),
            [&roles](unsigned char symbol) { return roles[symbol] == SymbolRole::Push; }))
        return BranchNesting(axiom, roles);

    // deepest(s, d): the most brackets open at once within generation d of s, counted from
    // where s stands. For a bracket it is 0 (the bracket itself counts where it stands); for
    // another symbol, with e its expansion and open(i) the brackets open before e[i]:
    // deepest(s, d) = max(open after each symbol of e, open(i) + deepest(e[i], d - 1)),
    // an affine max-plus map, applied `iterations` times to deepest(., 0) = 0.
    const std::size_t constant = reachable.size();
    std::array<std::size_t, 256> index {};
    for (std::size_t i = 0; i < reachable.size(); ++i)
        index[reachable[i]] = i;

    // The step's entries that are not kNone (row, column, value): a few children per symbol.
    // A symbol's row is worked out in `row`, whose columns set are listed in `set`.
    struct Entry {
        std::size_t row;
        std::size_t column;
        std::int64_t value;
    };

    std::vector<Entry> entries;
    std::vector<std::int64_t> row(constant + 1, kNone);
    std::vector<std::size_t> set;
    const auto raise = [&row, &set](std::size_t j, std::int64_t value) {
        std::int64_t& entry = row[j];
        if (entry == kNone)
            set.push_back(j);
        if (value > entry)
            entry = value;
    };
    // An expansion may be tens of millions of symbols long: the stop check is asked once per
    // block of them, a unit for 16.
    constexpr std::size_t kBlock = std::size_t { 1 } << 16;
    for (std::size_t i = 0; i < reachable.size(); ++i) {
        raise(constant, 0);
        if (!IsBranch(static_cast<char>(reachable[i]), roles)) {
            std::int64_t open = 0;
            const std::string_view expansion = map.Expansion(reachable[i]);
            for (std::size_t k = 0; k < expansion.size(); ++k) {
                if (k % kBlock == 0 && stop != nullptr && !stop->Tick(kBlock / 16))
                    return 0;
                const char child = expansion[k];
                if (!IsBranch(child, roles))
                    raise(index[static_cast<unsigned char>(child)], open);
                open += Change(child, roles);
                raise(constant, open);
            }
        }
        for (const std::size_t j : set) {
            entries.push_back({ i, j, row[j] });
            row[j] = kNone;
        }
        set.clear();
    }
    entries.push_back({ constant, constant, 0 });
    std::vector<std::int64_t> deepest(constant + 1, 0);
    // A few generations cost less applied one by one (a matrix times a vector each) than by
    // squaring (a matrix times a matrix each); both give the same depth.
    if (static_cast<std::uint64_t>(iterations) <= constant + 1) {
        for (std::int32_t g = 0; g < iterations; ++g) {
            std::vector<std::int64_t> next(deepest.size(), kNone);
            for (const Entry& entry : entries)
                next[entry.row]
                    = std::max(next[entry.row], Plus(entry.value, deepest[entry.column]));
            deepest = std::move(next);
        }
    } else {
        Matrix step(constant + 1, std::vector<std::int64_t>(constant + 1, kNone));
        for (const Entry& entry : entries)
            step[entry.row][entry.column] = entry.value;
        for (auto power = static_cast<std::uint32_t>(iterations); power != 0; power >>= 1) {
            if (power & 1)
                deepest = Apply(step, deepest);
            if (power > 1)
                step = Product(step, step);
        }
    }

    std::int64_t open = 0;
    std::int64_t result = 0;
    for (const char root : axiom) {
        if (!IsBranch(root, roles))
            result = std::max(result, Plus(open, deepest[index[static_cast<unsigned char>(root)]]));
        open += Change(root, roles);
        result = std::max(result, open);
    }
    return static_cast<std::uint64_t>(result);
}

} // namespace ramivex

#include "engine/internal/generation_map.h"

#include "engine/ascii_case.h"
#include "engine/internal/saturating.h"

#include <algorithm>
#include <limits>

namespace ramivex {

namespace {

// Long expansions are built in blocks of kBlock bytes, each counted as kBlockUnits units of
// the stop check, a unit for kBytesPerUnit bytes.
constexpr std::size_t kBytesPerUnit = 16;
constexpr std::size_t kBlock = std::size_t { 1 } << 16;
constexpr std::uint64_t kBlockUnits = kBlock / kBytesPerUnit;

// The kept strings: each at most this long, all together at most kPieceMemory bytes, and at
// most kMaxKeptLevels generations per symbol.
constexpr std::size_t kPieceLength = 16384;
constexpr std::size_t kPieceMemory = 2u << 20;
constexpr std::size_t kMaxKeptLevels = 256;

// Max-plus arithmetic for the bound of the descent's depth: kNone stands for "no path".
constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min() / 4;

using MaxPlusMatrix = std::vector<std::vector<std::int64_t>>;

std::int64_t MaxPlusAdd(std::int64_t a, std::int64_t b)
{
    return a == kNone || b == kNone ? kNone : a + b;
}

MaxPlusMatrix MaxPlusProduct(const MaxPlusMatrix& a, const MaxPlusMatrix& b)
{
    const std::size_t n = a.size();
    MaxPlusMatrix product(n, std::vector<std::int64_t>(n, kNone));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < n; ++k) {
            if (a[i][k] == kNone)
                continue;
            for (std::size_t j = 0; j < n; ++j)
                product[i][j] = std::max(product[i][j], MaxPlusAdd(a[i][k], b[k][j]));
        }
    return product;
}

std::vector<std::int64_t> MaxPlusApply(const MaxPlusMatrix& a, const std::vector<std::int64_t>& v)
{
    std::vector<std::int64_t> result(v.size(), kNone);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < v.size(); ++j)
            result[i] = std::max(result[i], MaxPlusAdd(a[i][j], v[j]));
    return result;
}

using detail::SparseMaxPlusMatrix;

MaxPlusMatrix Dense(const SparseMaxPlusMatrix& a)
{
    MaxPlusMatrix dense(a.size, std::vector<std::int64_t>(a.size, kNone));
    for (const SparseMaxPlusMatrix::Entry& entry : a.entries)
        dense[entry.row][entry.column] = std::max(dense[entry.row][entry.column], entry.weight);
    return dense;
}

std::vector<std::int64_t> MaxPlusApply(
    const SparseMaxPlusMatrix& a, const std::vector<std::int64_t>& v)
{
    // The entries of a row mostly come together: their largest is kept in hand meanwhile.
    std::vector<std::int64_t> result(v.size(), kNone);
    std::size_t row = 0;
    std::int64_t most = kNone;
    for (const SparseMaxPlusMatrix::Entry& entry : a.entries) {
        if (entry.row != row) {
            result[row] = std::max(result[row], most);
            row = entry.row;
            most = result[row];
        }
        most = std::max(most, MaxPlusAdd(entry.weight, v[entry.column]));
    }
    if (!result.empty())
        result[row] = std::max(result[row], most);
    return result;
}

} // namespace

// A rule as the rewriting uses it: its variable and its transformation in lower case.
struct GenerationMap::LowerRule {
    unsigned char variable;
    std::string_view transformation;
    // The distinct bytes of the transformation, in increasing order, with how often each
    // occurs.
    std::span<const std::pair<unsigned char, std::uint64_t>> counts;
};

class GenerationMap::LowerRules {
public:
    explicit LowerRules(const TRules& rules)
    {
        std::size_t length = 0;
        for (const TRule& rule : rules)
            length += rule.Transformation.size();
        // Reserved whole, so that the rules' views stay where they point.
        text_.reserve(length);
        counts_.reserve(length);
        rules_.reserve(rules.size());
        // The counts of one transformation, cleared again through its own bytes.
        std::array<std::uint64_t, 256> counts {};
        for (const TRule& rule : rules) {
            if (rule.Variable.size() != 1)
                continue;
            const std::size_t from = text_.size();
            const std::size_t countsFrom = counts_.size();
            for (const char symbol : rule.Transformation) {
                const auto lowerSymbol = static_cast<unsigned char>(LowerAscii(symbol));
                text_.push_back(static_cast<char>(lowerSymbol));
                if (counts[lowerSymbol]++ == 0)
                    counts_.emplace_back(lowerSymbol, 0);
            }
            const auto ruleCounts = counts_.begin() + static_cast<std::ptrdiff_t>(countsFrom);
            std::sort(ruleCounts, counts_.end());
            for (auto it = ruleCounts; it != counts_.end(); ++it) {
                it->second = counts[it->first];
                counts[it->first] = 0;
            }
            rules_.push_back({ static_cast<unsigned char>(rule.Variable[0]),
                std::string_view(text_).substr(from, rule.Transformation.size()),
                std::span(counts_).subspan(countsFrom, counts_.size() - countsFrom) });
        }
        // The rules of each variable, in their order.
        for (const LowerRule& rule : rules_)
            ++ofVariableFrom_[rule.variable + 1];
        for (std::size_t b = 1; b < ofVariableFrom_.size(); ++b)
            ofVariableFrom_[b] += ofVariableFrom_[b - 1];
        ofVariable_.resize(rules_.size());
        std::array<std::size_t, 256> placed {};
        for (std::size_t r = 0; r < rules_.size(); ++r) {
            const unsigned char variable = rules_[r].variable;
            ofVariable_[ofVariableFrom_[variable] + placed[variable]++] = r;
        }
        queued_.assign(rules_.size(), false);
    }

    LowerRules(const LowerRules&) = delete;
    LowerRules& operator=(const LowerRules&) = delete;

    // The rules in their order that act on a string that starts as `symbol` alone, as
    // act(rule, index) applies them: a rule acts where the string holds its variable when its
    // turn comes, and act calls due(byte, index) for each byte the rule brings into the
    // string (that it did not hold), so that only the rules of bytes present are gone through.
    template <class Act> void ForEachActing(unsigned char symbol, Act&& act) const
    {
        due_.clear();
        const auto due = [this](unsigned char byte, std::size_t after) {
            const auto first
                = ofVariable_.begin() + static_cast<std::ptrdiff_t>(ofVariableFrom_[byte]);
            const auto last
                = ofVariable_.begin() + static_cast<std::ptrdiff_t>(ofVariableFrom_[byte + 1]);
            for (auto it = std::lower_bound(first, last, after); it != last; ++it)
                if (!queued_[*it]) {
                    queued_[*it] = true;
                    due_.push_back(*it);
                    std::push_heap(due_.begin(), due_.end(), std::greater<> {});
                }
        };
        due(symbol, 0);
        while (!due_.empty()) {
            std::pop_heap(due_.begin(), due_.end(), std::greater<> {});
            const std::size_t r = due_.back();
            due_.pop_back();
            queued_[r] = false;
            if (!act(rules_[r], r, due))
                break;
        }
        for (const std::size_t r : due_)
            queued_[r] = false;
    }

private:
    std::string text_;
    std::vector<std::pair<unsigned char, std::uint64_t>> counts_;
    std::vector<LowerRule> rules_;
    // The indices of the rules of byte b: ofVariable_[ofVariableFrom_[b] ..
    // ofVariableFrom_[b + 1]).
    std::array<std::size_t, 257> ofVariableFrom_ {};
    std::vector<std::size_t> ofVariable_;
    // The rules due in ForEachActing, and which are.
    mutable std::vector<std::size_t> due_;
    mutable std::vector<bool> queued_;
};

GenerationMap::GenerationMap(std::string_view axiom, const TRules& rules, std::int32_t deepest,
    Tail tail, const SymbolRoles& roles, StopCheck* stop)
    : axiom_(axiom)
    , tail_(tail)
    , stop_(stop)
{
    // The axiom alone needs no rewriting, only what every drawing holds.
    if (deepest <= 0) {
        fits_ = true;
        memoryNeeded_ = kDrawingAllowance;
        axiomUndrawnFrom_ = axiom_.size();
        stop_ = nullptr;
        return;
    }
    Build(rules, deepest, roles);
    stop_ = nullptr;
    // A stopped map is given up as one that does not fit, and holds no symbol: what it had
    // worked out may be partial.
    if (stopped_) {
        givenUp_ = true;
        fits_ = false;
        peakCursors_ = 0;
        memoryNeeded_ = UINT64_MAX;
        reachable_.clear();
        isReachable_ = {};
        children_.clear();
        childrenFrom_.assign(1, 0);
        symbols_.clear();
    }
}

void GenerationMap::Build(const TRules& rules, std::int32_t deepest, const SymbolRoles& roles)
{
    const LowerRules lowered(rules);
    ComputeCounts(lowered);
    if (!GoOn(0))
        return;
    ComputeLifetimes();
    ComputeDrawing(roles);
    BuildChains();
    givenUp_ = givenUp_
        || SaturatingAdd(buildPeak_, 2 * kPieceMemory + kDrawingAllowance) > kMemoryBudget;
    if (givenUp_)
        return;
    BuildExpansions(lowered);
    if (!GoOn(0))
        return;
    BuildPieces(deepest);
    if (!GoOn(0))
        return;
    peakCursors_ = PeakCursors(deepest);
    if (!GoOn(0))
        return;
    memoryNeeded_ = MemoryFor(peakCursors_);
    fits_ = memoryNeeded_ <= kMemoryBudget;
}

void GenerationMap::ReserveCursors() const
{
    if (fits_ && stack_.capacity() <= peakCursors_)
        stack_.reserve(static_cast<std::size_t>(peakCursors_) + 1);
}

void GenerationMap::ComputeCounts(const LowerRules& lowered)
{
    std::vector<unsigned char> pending;
    for (const char symbol : axiom_) {
        const auto byte = static_cast<unsigned char>(symbol);
        if (!isReachable_[byte]) {
            isReachable_[byte] = true;
            pending.push_back(byte);
        }
    }
    std::uint64_t largestStrings = 0;
    // The expansions built before the current one.
    std::uint64_t built = 0;
    // The counts of the string the rules make, and of the expansion (whose bytes are in
    // upper case), cleared again through the bytes they touched.
    std::array<std::uint64_t, 256> counts {};
    std::array<std::uint64_t, 256> row {};
    std::vector<unsigned char> touched;
    while (!pending.empty()) {
        const unsigned char symbol = pending.back();
        pending.pop_back();
        reachable_.push_back(symbol);

        // The rules one by one, on the counts of the string that starts as the symbol alone.
        counts[symbol] = 1;
        touched.assign(1, symbol);
        std::uint64_t largest = 1;
        // While a rule is applied, the string before it and the one after it are both held.
        std::uint64_t before = 1;
        std::uint64_t transient = 0;
        lowered.ForEachActing(symbol, [&](const LowerRule& rule, std::size_t index, auto&& due) {
            const std::uint64_t occurrences = counts[rule.variable];
            if (occurrences == 0)
                return true;
            if (!GoOn(1 + rule.counts.size()))
                return false;
            counts[rule.variable] = 0;
            for (const auto& [byte, times] : rule.counts) {
                if (counts[byte] == 0) {
                    touched.push_back(byte);
                    due(byte, index + 1);
                }
                counts[byte] = SaturatingAdd(counts[byte], SaturatingMultiply(occurrences, times));
            }
            // The length follows from the one before while no count has saturated.
            std::uint64_t length = 0;
            if (before != UINT64_MAX) {
                length = SaturatingAdd(before - occurrences,
                    SaturatingMultiply(occurrences, rule.transformation.size()));
            } else {
                for (const std::uint64_t count : counts)
                    length = SaturatingAdd(length, count);
            }
            largest = std::max(largest, length);
            transient = std::max(transient, SaturatingAdd(before, length));
            before = length;
            return true;
        });
        if (stopped_)
            return;
        rowOf_[symbol] = static_cast<std::uint8_t>(childrenFrom_.size() - 1);
        std::uint64_t length = 0;
        for (unsigned char& byte : touched) {
            const auto upper = static_cast<unsigned char>(UpperAscii(static_cast<char>(byte)));
            row[upper] = SaturatingAdd(row[upper], counts[byte]);
            length = SaturatingAdd(length, counts[byte]);
            counts[byte] = 0;
            byte = upper;
        }
        expansionLength_[symbol] = length;
        largestStrings = SaturatingAdd(largestStrings, largest);
        buildPeak_ = std::max(buildPeak_, SaturatingAdd(built, transient));
        built = SaturatingAdd(built, length);
        // In increasing order, as every byte of the row would come.
        std::sort(touched.begin(), touched.end());
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        for (const unsigned char byte : touched) {
            const std::uint64_t times = row[byte];
            if (times == 0)
                continue;
            row[byte] = 0;
            children_.emplace_back(byte, times);
            if (!isReachable_[byte]) {
                isReachable_[byte] = true;
                pending.push_back(byte);
            }
        }
        childrenFrom_.push_back(children_.size());
    }
    std::sort(reachable_.begin(), reachable_.end());
    symbols_.resize(childrenFrom_.size() - 1);
    buildPeak_ = std::max(buildPeak_, built);
    givenUp_ = largestStrings > kExpansionLimit;
}

void GenerationMap::ComputeDrawing(const SymbolRoles& roles)
{
    // Backwards from the steps that draw ("F", and the byte codes of random rules that stand
    // for it): a symbol may draw when its expansion holds one that may.
    for (const unsigned char symbol : reachable_)
        mayDraw_[symbol] = roles[symbol] == SymbolRole::Step;
    for (bool changed = true; changed;) {
        changed = false;
        for (const unsigned char symbol : reachable_) {
            if (mayDraw_[symbol])
                continue;
            for (const auto& [child, times] : ChildrenOf(symbol))
                if (mayDraw_[child]) {
                    mayDraw_[symbol] = changed = true;
                    break;
                }
        }
    }
    for (std::size_t i = 0; i < axiom_.size(); ++i)
        if (mayDraw_[static_cast<unsigned char>(axiom_[i])])
            axiomUndrawnFrom_ = i + 1;
}

void GenerationMap::ComputeLifetimes()
{
    for (const unsigned char symbol : reachable_)
        lifetime_[symbol] = kLasting;
    // A vanishing symbol only reaches symbols that vanish sooner, so every pass settles at
    // least the symbols whose expansions hold settled symbols only.
    for (bool changed = true; changed;) {
        changed = false;
        for (const unsigned char symbol : reachable_) {
            if (lifetime_[symbol] != kLasting)
                continue;
            std::uint32_t longest = 0;
            bool settled = true;
            for (const auto& [child, times] : ChildrenOf(symbol)) {
                if (lifetime_[child] == kLasting) {
                    settled = false;
                    break;
                }
                longest = std::max(longest, lifetime_[child]);
            }
            if (settled) {
                lifetime_[symbol] = longest + 1;
                settled_ = std::max(settled_, static_cast<std::int32_t>(longest + 1));
                changed = true;
            }
        }
    }
}

void GenerationMap::BuildChains()
{
    // The single symbol of an expansion with one lasting symbol (counted with repeats), or
    // -1. For unit chains every symbol counts.
    const auto onlyChild = [this](unsigned char symbol, bool lastingOnly) {
        // Every symbol counts in a unit chain: only an expansion of one symbol leads on.
        if (!lastingOnly && expansionLength_[symbol] != 1)
            return -1;
        int only = -1;
        std::uint64_t total = 0;
        for (const auto& [child, count] : ChildrenOf(symbol)) {
            if (lastingOnly && lifetime_[child] != kLasting)
                continue;
            total = SaturatingAdd(total, count);
            only = child;
        }
        return total == 1 ? only : -1;
    };
    const auto build = [&](unsigned char start, bool lastingOnly) {
        Chain chain;
        int symbol = start;
        while (true) {
            chain.symbols.push_back(static_cast<char>(symbol));
            const int next = onlyChild(static_cast<unsigned char>(symbol), lastingOnly);
            if (next < 0)
                break;
            // A chain holds each symbol once, so it is short: it is searched for the next.
            if (const std::size_t seen = chain.symbols.find(static_cast<char>(next));
                seen != std::string::npos) {
                chain.cycleStart = static_cast<std::int32_t>(seen);
                break;
            }
            symbol = next;
        }
        return chain;
    };
    for (const unsigned char symbol : reachable_) {
        selfMap_[symbol]
            = expansionLength_[symbol] == 1 && ChildrenOf(symbol).front().first == symbol;
        Of(symbol).unitChain = build(symbol, false);
        if (lifetime_[symbol] == kLasting)
            Of(symbol).lastingChain = build(symbol, true);
    }
}

void GenerationMap::BuildExpansions(const LowerRules& lowered)
{
    // How often each byte occurs in the text, so that a rule whose variable it does not hold
    // is passed at once; cleared again through the bytes it counted.
    std::array<std::uint64_t, 256> counts {};
    std::vector<unsigned char> counted;
    for (const unsigned char symbol : reachable_) {
        std::string text(1, static_cast<char>(symbol));
        counts[symbol] = 1;
        counted.assign(1, symbol);
        // An expansion may hold tens of millions of bytes: the loops go over them through
        // pointers, without a call per byte where the compiler does not inline.
        lowered.ForEachActing(symbol, [&](const LowerRule& rule, std::size_t index, auto&& due) {
            const auto variable = static_cast<char>(rule.variable);
            const std::uint64_t occurrences = counts[rule.variable];
            if (occurrences == 0)
                return true;
            counts[rule.variable] = 0;
            for (const auto& [byte, times] : rule.counts) {
                if (counts[byte] == 0) {
                    counted.push_back(byte);
                    due(byte, index + 1);
                }
                counts[byte] += occurrences * times;
            }
            const std::size_t width = rule.transformation.size();
            // A rule of one symbol rewrites the text where it stands (as a variant's pending
            // code becomes its live one).
            if (width == 1) {
                const char replacement = rule.transformation[0];
                for (char* byte = text.data(); byte != text.data() + text.size(); ++byte)
                    if (*byte == variable)
                        *byte = replacement;
                return GoOn(1 + text.size() / kBytesPerUnit);
            }
            const char* const begin = text.data();
            const char* const end = begin + text.size();
            // Reserved to the byte, so that the peak is what ComputeCounts counted.
            std::string replaced;
            replaced.reserve(text.size() - occurrences + occurrences * width);
            replaced.resize(text.size() - occurrences + occurrences * width);
            const char* const transformation = rule.transformation.data();
            char* out = replaced.data();
            // In blocks, between which the stop check is asked.
            for (const char* block = begin; block != end;) {
                const char* const blockEnd
                    = block + std::min<std::size_t>(static_cast<std::size_t>(end - block), kBlock);
                for (const char* byte = block; byte != blockEnd; ++byte) {
                    if (*byte == variable) {
                        for (std::size_t k = 0; k < width; ++k)
                            out[k] = transformation[k];
                        out += width;
                    } else {
                        *out++ = *byte;
                    }
                }
                if (!GoOn(kBlockUnits))
                    return false;
                block = blockEnd;
            }
            text = std::move(replaced);
            return true;
        });
        if (stopped_)
            return;
        for (const unsigned char byte : counted)
            counts[byte] = 0;
        for (char *byte = text.data(), *const end = byte + text.size(); byte != end; ++byte)
            *byte = UpperAscii(*byte);
        if (!GoOn(text.size() / kBytesPerUnit))
            return;
        Symbol& data = Of(symbol);
        data.expansion = std::move(text);
        expansionCapacity_ += data.expansion.capacity();
        const bool* const mayDraw = mayDraw_.data();
        const char* const first = data.expansion.data();
        const char* last = first + data.expansion.size() - data.undrawnTail;
        while (last != first && !mayDraw[static_cast<unsigned char>(last[-1])]) {
            --last;
            ++data.undrawnTail;
        }
    }
}

std::vector<std::array<bool, 256>> GenerationMap::ProducedOften(
    std::int32_t deepest, std::size_t levels) const
{
    std::vector<std::array<bool, 256>> often(levels + 1);
    // Past kFollowed generations every symbol counts as produced often.
    constexpr std::int32_t kFollowed = 1024;
    if (deepest > kFollowed) {
        for (std::array<bool, 256>& level : often)
            level = isReachable_;
        return often;
    }
    static_assert(kMaxKeptLevels <= kFollowed);
    std::array<std::uint64_t, 256> counts {};
    for (const char root : axiom_)
        counts[static_cast<unsigned char>(root)] += 1;
    for (std::int32_t g = 0; g < deepest; ++g) {
        const auto k = static_cast<std::size_t>(deepest - g);
        if (k <= levels)
            for (const unsigned char symbol : reachable_)
                often[k][symbol] = counts[symbol] >= kOften;
        std::array<std::uint64_t, 256> next {};
        for (const unsigned char symbol : reachable_)
            if (counts[symbol] != 0)
                for (const auto& [child, times] : ChildrenOf(symbol))
                    next[child]
                        = SaturatingAdd(next[child], SaturatingMultiply(counts[symbol], times));
        counts = next;
    }
    return often;
}

void GenerationMap::BuildPieces(std::int32_t deepest)
{
    const std::size_t levels = std::min<std::size_t>(
        kMaxKeptLevels, static_cast<std::size_t>(std::max<std::int32_t>(deepest, 0)));
    // Only generations the descent produces often are kept: generation k of a symbol that
    // occurs kOften times in generation `deepest` - k. Keeping one costs about as much as
    // producing it once by the descent, and pays back over a few uses. With random rules
    // each variant occurs far less often than its symbol, and keeping every variant's long
    // generations would cost more than the drawing.
    const std::vector<std::array<bool, 256>> standing = ProducedOften(deepest, levels);
    std::array<std::size_t, 256> highest {};
    for (std::size_t k = 1; k <= levels; ++k)
        for (const unsigned char symbol : reachable_)
            if (standing[k][symbol])
                highest[symbol] = k;
    // Generation k of every symbol that the descent may enter, level by level so that no
    // symbol takes the memory of the others. The strings of one level lie one after another
    // in one buffer: `spans` gives each active symbol's.
    std::vector<unsigned char> active;
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (const unsigned char symbol : reachable_)
        if (expansionLength_[symbol] != 1 && lifetime_[symbol] > 1 && highest[symbol] != 0) {
            spans.emplace_back(text.size(), 1);
            text.push_back(static_cast<char>(symbol));
            active.push_back(symbol);
            Of(symbol).kept.reserve(highest[symbol]);
        }
    std::string nextText;
    std::vector<std::pair<std::size_t, std::size_t>> nextSpans;
    std::vector<unsigned char> stillActive;
    for (std::size_t level = 1; level <= levels && !active.empty(); ++level) {
        nextText.clear();
        nextSpans.clear();
        stillActive.clear();
        for (std::size_t a = 0; a < active.size(); ++a) {
            const unsigned char symbol = active[a];
            const char* const string = text.data() + spans[a].first;
            const char* const end = string + spans[a].second;
            std::size_t length = 0;
            for (const char* child = string; child != end; ++child)
                length += Of(static_cast<unsigned char>(*child)).expansion.size();
            // Generation 1 is the expansion, not copied.
            const bool keep = level > 1 && standing[level][symbol];
            if (length > kPieceLength || (keep && pieces_.size() + length > kPieceMemory))
                continue;
            const std::size_t at = nextText.size();
            nextText.resize(at + length);
            char* out = nextText.data() + at;
            for (const char* child = string; child != end; ++child) {
                const std::string& expansion = Of(static_cast<unsigned char>(*child)).expansion;
                // Most expansions are a few symbols: copied one by one, without a call.
                if (expansion.size() <= 16)
                    for (const char byte : expansion)
                        *out++ = byte;
                else
                    out = std::copy(expansion.begin(), expansion.end(), out);
            }
            if (keep) {
                Of(symbol).kept.push_back({ static_cast<std::uint32_t>(pieces_.size()),
                    static_cast<std::uint32_t>(length) });
                pieces_.append(nextText, at, length);
            } else {
                Of(symbol).kept.push_back({ kNotKept, 0 });
            }
            if (level < highest[symbol]) {
                stillActive.push_back(symbol);
                nextSpans.emplace_back(at, length);
            }
        }
        active.swap(stillActive);
        text.swap(nextText);
        spans.swap(nextSpans);
    }
}

std::uint64_t GenerationMap::PeakCursors(std::int32_t iterations) const
{
    if (givenUp_ || iterations <= 0 || symbols_.empty())
        return 0;
    const std::vector<CursorBounds> cursors = SettledCursorBounds(std::min(iterations, settled_));
    if (iterations <= settled_)
        return AxiomPeak(cursors);
    return std::min(
        LastingPeak(cursors, iterations - settled_), static_cast<std::uint64_t>(iterations));
}

std::vector<GenerationMap::CursorBounds> GenerationMap::SettledCursorBounds(
    std::int32_t levels) const
{
    // cursors[x]: the bounds for symbol x at the current depth; entered[e][s]: the bounds
    // once the descent enters the expansion of s at depth e.
    std::vector<CursorBounds> cursors(256);
    std::vector<std::vector<CursorBounds>> entered(
        static_cast<std::size_t>(levels) + 1, std::vector<CursorBounds>(256));
    for (std::int32_t depth = 1; depth <= levels; ++depth) {
        std::vector<CursorBounds>& level = entered[static_cast<std::size_t>(depth)];
        for (const unsigned char symbol : reachable_) {
            // The children are handled at depth - 1; the last one that does not vanish there
            // takes the cursor's place.
            const Symbol& data = Of(symbol);
            const std::string& expansion = data.expansion;
            // Through pointers, as in BuildExpansions: the expansion may be long.
            const char* const bytes = expansion.data();
            const CursorBounds* const bounds = cursors.data();
            std::size_t tail = expansion.size();
            while (tail > 0 && Vanishes(static_cast<unsigned char>(bytes[tail - 1]), depth - 1))
                --tail;
            const std::size_t undrawnFrom = expansion.size() - data.undrawnTail;
            CursorBounds peak { 1, 1 };
            for (std::size_t i = 0; i < tail; ++i) {
                if (i % kBlock == 0 && !GoOn(kBlockUnits))
                    return cursors;
                const CursorBounds& child = bounds[static_cast<unsigned char>(bytes[i])];
                const bool last = i + 1 == tail;
                const std::uint64_t anywhere = last ? child.anywhere : child.anywhere + 1;
                const std::uint64_t bottom
                    = last || i + 1 >= undrawnFrom ? child.bottom : child.anywhere + 1;
                if (anywhere > peak.anywhere)
                    peak.anywhere = anywhere;
                if (bottom > peak.bottom)
                    peak.bottom = bottom;
            }
            level[symbol] = peak;
        }
        for (const unsigned char symbol : reachable_) {
            const Resolution resolution = Resolve(symbol, depth);
            cursors[symbol] = resolution.action == Action::Descend
                ? entered[static_cast<std::size_t>(resolution.depth)][resolution.symbol]
                : CursorBounds {};
        }
    }
    return cursors;
}

bool GenerationMap::AtTheBottom(std::size_t root) const
{
    return tail_ == Tail::UntilLastLine && root + 1 >= axiomUndrawnFrom_;
}

std::uint64_t GenerationMap::AxiomPeak(const std::vector<CursorBounds>& cursors) const
{
    std::uint64_t peak = 0;
    for (std::size_t root = 0; root < axiom_.size(); ++root) {
        const CursorBounds& bounds = cursors[static_cast<unsigned char>(axiom_[root])];
        peak = std::max(peak, AtTheBottom(root) ? bounds.bottom : bounds.anywhere);
    }
    return peak;
}

std::uint64_t GenerationMap::LastingPeak(
    const std::vector<CursorBounds>& cursors, std::int32_t generations) const
{
    const LastingStates states = LastingStatesOf();
    const SparseMaxPlusMatrix sparse = LastingStep(states);
    const std::vector<unsigned char>& lasting = states.symbols;
    const std::size_t count = lasting.size();
    std::vector<std::int64_t> bound(states.constant + 1, 0);
    for (std::size_t i = 0; i < count; ++i) {
        bound[i] = static_cast<std::int64_t>(cursors[lasting[i]].anywhere);
        if (states.bottoms != 0)
            bound[count + i] = static_cast<std::int64_t>(cursors[lasting[i]].bottom);
    }
    // A few generations cost less applied one by one (a matrix times a vector each) than by
    // squaring (a matrix times a matrix each); both give the same bound.
    if (static_cast<std::uint64_t>(generations) <= sparse.size) {
        for (std::int32_t g = 0; g < generations; ++g)
            bound = MaxPlusApply(sparse, bound);
    } else {
        MaxPlusMatrix step = Dense(sparse);
        for (auto power = static_cast<std::uint32_t>(generations); power != 0; power >>= 1) {
            if (power & 1)
                bound = MaxPlusApply(step, bound);
            if (power > 1)
                step = MaxPlusProduct(step, step);
        }
    }
    std::uint64_t peak = 0;
    for (std::size_t root = 0; root < axiom_.size(); ++root) {
        const auto symbol = static_cast<unsigned char>(axiom_[root]);
        if (lifetime_[symbol] != kLasting)
            continue;
        const std::size_t state = states.bottoms != 0 && AtTheBottom(root)
            ? count + states.index[symbol]
            : states.index[symbol];
        peak = std::max(peak, static_cast<std::uint64_t>(std::max<std::int64_t>(bound[state], 0)));
    }
    return peak;
}

GenerationMap::LastingStates GenerationMap::LastingStatesOf() const
{
    LastingStates states;
    for (const unsigned char symbol : reachable_)
        if (lifetime_[symbol] == kLasting) {
            states.index[symbol] = states.symbols.size();
            states.symbols.push_back(symbol);
        }
    const std::size_t count = states.symbols.size();
    // The bottom bounds count for a drawing only.
    states.bottoms = tail_ == Tail::UntilLastLine ? count : 0;
    states.constant = count + states.bottoms;
    return states;
}

detail::SparseMaxPlusMatrix GenerationMap::LastingStep(const LastingStates& states) const
{
    const std::vector<unsigned char>& lasting = states.symbols;
    const std::size_t count = lasting.size();
    const std::size_t bottoms = states.bottoms;
    const std::size_t constant = states.constant;
    SparseMaxPlusMatrix step { constant + 1, {} };
    // The symbol's rows anywhere (0) and at the bottom (1) while they are worked out, and the
    // columns they set; an entry per column set then goes into the step.
    std::array<std::vector<std::int64_t>, 2> rows;
    rows.fill(std::vector<std::int64_t>(constant + 1, kNone));
    std::array<std::vector<std::size_t>, 2> used;
    const auto raise = [&rows, &used](std::size_t which, std::size_t j, std::int64_t weight) {
        std::int64_t& entry = rows[which][j];
        if (entry == kNone)
            used[which].push_back(j);
        if (weight > entry)
            entry = weight;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char symbol = lasting[i];
        const std::int64_t own = selfMap_[symbol] ? 0 : 1;
        raise(0, constant, own);
        if (bottoms != 0)
            raise(1, constant, own);
        if (!selfMap_[symbol]) {
            const Symbol& data = Of(symbol);
            const std::string& expansion = data.expansion;
            const std::size_t undrawnFrom = expansion.size() - data.undrawnTail;
            const char* const bytes = expansion.data();
            const std::uint32_t* const lifetime = lifetime_.data();
            const std::size_t* const indexOf = states.index.data();
            const std::size_t size = expansion.size();
            std::size_t lastLasting = size;
            for (std::size_t k = 0; k < size; ++k)
                if (lifetime[static_cast<unsigned char>(bytes[k])] == kLasting)
                    lastLasting = k;
            for (std::size_t k = 0; k < size; ++k) {
                // The expansion may be long: the stop check is asked once per block.
                if (k % kBlock == 0 && !GoOn(kBlockUnits))
                    return step;
                const auto child = static_cast<unsigned char>(bytes[k]);
                if (lifetime[child] != kLasting)
                    continue;
                const std::size_t j = indexOf[child];
                const bool last = k == lastLasting;
                raise(0, j, last ? 0 : 1);
                if (bottoms == 0)
                    continue;
                if (last || k + 1 >= undrawnFrom)
                    raise(1, count + j, 0);
                else
                    raise(1, j, 1);
            }
        }
        for (std::size_t which = 0; which < 2; ++which) {
            const std::size_t row = which == 0 ? i : count + i;
            for (const std::size_t j : used[which]) {
                step.entries.push_back({ row, j, rows[which][j] });
                rows[which][j] = kNone;
            }
            used[which].clear();
        }
    }
    step.entries.push_back({ constant, constant, 0 });
    return step;
}

std::uint64_t GenerationMap::MemoryFor(std::uint64_t peakCursors) const
{
    // The kept strings are counted at their most, twice for the strings held while they are
    // built, so that the answer does not depend on how many of them the map keeps.
    std::uint64_t bytes = std::max(buildPeak_, expansionCapacity_);
    bytes = SaturatingAdd(bytes, 2 * kPieceMemory + kDrawingAllowance);
    return SaturatingAdd(bytes, SaturatingMultiply(peakCursors + 1, sizeof(Cursor)));
}

bool GenerationMap::Fits(std::int32_t iterations, std::uint64_t otherBytes) const
{
    // The axiom alone needs no rewriting.
    if (iterations <= 0)
        return true;
    if (givenUp_ || symbols_.empty())
        return false;
    return SaturatingAdd(MemoryFor(PeakCursors(iterations)), otherBytes) <= kMemoryBudget;
}

std::array<std::uint64_t, 256> GenerationMap::SymbolCounts(std::int32_t iterations) const
{
    if (stopped_)
        return {};
    if (iterations <= 0) {
        std::array<std::uint64_t, 256> axiomCounts {};
        for (const char root : axiom_)
            ++axiomCounts[static_cast<unsigned char>(root)];
        return axiomCounts;
    }
    // counts(N) = counts(axiom) x M^N with M[a][b] the occurrences of b in the expansion of
    // a, by squaring; saturating sums and products give min(exact, UINT64_MAX).
    const std::size_t n = reachable_.size();
    std::array<std::size_t, 256> index {};
    for (std::size_t i = 0; i < n; ++i)
        index[reachable_[i]] = i;
    std::vector<std::uint64_t> counts(n, 0);
    for (const char root : axiom_) {
        std::uint64_t& count = counts[index[static_cast<unsigned char>(root)]];
        count = SaturatingAdd(count, 1);
    }
    // A few generations cost less one by one (the counts times the matrix, through the
    // children of each symbol) than by squaring; both give the same counts.
    if (static_cast<std::size_t>(iterations) <= n) {
        std::array<std::uint64_t, 256> bytes {};
        for (std::size_t i = 0; i < n; ++i)
            bytes[reachable_[i]] = counts[i];
        for (std::int32_t g = 0; g < iterations; ++g) {
            std::array<std::uint64_t, 256> next {};
            for (const unsigned char symbol : reachable_)
                if (bytes[symbol] != 0)
                    for (const auto& [child, times] : ChildrenOf(symbol))
                        next[child]
                            = SaturatingAdd(next[child], SaturatingMultiply(bytes[symbol], times));
            bytes = next;
        }
        return bytes;
    }
    std::vector<std::vector<std::uint64_t>> power(n, std::vector<std::uint64_t>(n, 0));
    for (std::size_t i = 0; i < n; ++i)
        for (const auto& [child, times] : ChildrenOf(reachable_[i]))
            power[i][index[child]] = times;
    for (auto exponent = static_cast<std::uint32_t>(std::max(iterations, 0)); exponent != 0;
         exponent >>= 1) {
        if (exponent & 1) {
            std::vector<std::uint64_t> next(n, 0);
            for (std::size_t i = 0; i < n; ++i) {
                if (counts[i] == 0)
                    continue;
                for (std::size_t j = 0; j < n; ++j)
                    next[j] = SaturatingAdd(next[j], SaturatingMultiply(counts[i], power[i][j]));
            }
            counts = std::move(next);
        }
        if (exponent > 1) {
            std::vector<std::vector<std::uint64_t>> squared(n, std::vector<std::uint64_t>(n, 0));
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t k = 0; k < n; ++k) {
                    if (power[i][k] == 0)
                        continue;
                    for (std::size_t j = 0; j < n; ++j)
                        squared[i][j] = SaturatingAdd(
                            squared[i][j], SaturatingMultiply(power[i][k], power[k][j]));
                }
            power = std::move(squared);
        }
    }
    std::array<std::uint64_t, 256> result {};
    for (std::size_t i = 0; i < n; ++i)
        result[reachable_[i]] = counts[i];
    return result;
}

std::uint64_t GenerationMap::Length(std::int32_t iterations) const
{
    std::uint64_t length = 0;
    for (const std::uint64_t count : SymbolCounts(iterations))
        length = SaturatingAdd(length, count);
    return length;
}

} // namespace ramivex

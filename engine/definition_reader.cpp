#include "engine/definition_reader.h"

#include "engine/branches.h"
#include "engine/explore_anchor.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>

namespace ramivex {

namespace {

// Conversions refuse texts longer than this, whatever their value.
constexpr std::size_t maxNumeralLength = 255;

bool IsDigit(char symbol)
{
    return symbol >= '0' && symbol <= '9';
}

// The cleaned lines of a definition, in order. A comment runs from the first "#" to the end of
// its line. A line left empty by that is dropped; otherwise its spaces are removed. The
// emptiness test comes first, so a line of spaces leaves an empty entry, which matches no key.
class CleanedLines {
public:
    explicit CleanedLines(const std::vector<std::string>& lines)
        : raw_(lines)
    {
        for (std::size_t index = 0; index < lines.size(); ++index) {
            std::string text = lines[index].substr(0, lines[index].find('#'));
            if (text.empty())
                continue;
            std::erase(text, ' ');
            entries_.push_back(std::move(text));
            lines_.push_back(index + 1);
        }
    }

    bool Empty() const { return entries_.empty(); }

    bool IsLast(std::size_t position) const { return position + 1 == entries_.size(); }

    // The 1-based text line the entry at `position` was cleaned from; none beyond the end.
    std::optional<std::size_t> LineOf(std::size_t position) const
    {
        return position < lines_.size() ? std::optional(lines_[position]) : std::nullopt;
    }

    // The 1-based column, in characters of UTF-8, of the character that stands at `index` of
    // the entry at `position` in the line as written, and that character (the byte alone where
    // it begins no character of UTF-8).
    std::pair<std::size_t, std::string> ColumnOf(std::size_t position, std::size_t index) const
    {
        const std::string& line = raw_[lines_[position] - 1];
        std::size_t at = 0;
        std::size_t column = 1;
        for (std::size_t kept = 0; at < line.size(); ++at) {
            if (line[at] != ' ' && kept++ == index)
                break;
            if (!IsContinuation(line[at]))
                ++column;
        }
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(line[at]);
        const std::size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        while (length < expected && at + length < line.size() && IsContinuation(line[at + length]))
            ++length;
        return { column, line.substr(at, length == expected ? length : 1) };
    }

    // Reading beyond the end gives the empty line, so every step can look at "its" line.
    std::string_view operator[](std::size_t position) const
    {
        return position < entries_.size() ? std::string_view(entries_[position])
                                          : std::string_view();
    }

private:
    static bool IsContinuation(char byte)
    {
        return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
    }

    const std::vector<std::string>& raw_;
    std::vector<std::string> entries_;
    std::vector<std::size_t> lines_; // parallel to entries_
};

bool ContainsTurn(std::string_view symbols)
{
    return symbols.find_first_of("+-") != std::string_view::npos;
}

// The keys that begin the lines of a definition, as the cleaned entries spell them.
constexpr std::string_view kOriginKey = "origin=(";
constexpr std::string_view kDisplacementKey = "displacement=";
constexpr std::string_view kAxiomKey = "axiom=\"";
constexpr std::string_view kRulesKey = "rules={";
constexpr std::string_view kIterationsKey = "iterations=";
constexpr std::string_view kAngleKey = "angle=";
constexpr std::string_view kHeadingKey = "heading=";
constexpr std::string_view kStepsKey = "steps=";
constexpr std::string_view kMovesKey = "moves=";
// Where the first rule of a rules entry, and every later rule entry, begins its
// transformation: after the key, and after quote, variable, quote, colon, quote.
constexpr std::size_t kVariableAt = 1;
constexpr std::size_t kTransformationAt = 5;
constexpr std::string_view kSeedKey = "seed=";
constexpr std::string_view kChancesKey = "chances=";
constexpr std::string_view kViewKey = "view=";
constexpr std::string_view kWidthKey = "width=";
constexpr std::string_view kWidthFactorKey = "widthfactor=";
constexpr std::string_view kViewZoomKey = "zoom";
constexpr std::string_view kViewCentreKey = "center";
constexpr std::string_view kViewAnchorKey = "anchor";

// What follows `key` in `entry`, whether or not the entry begins with it; empty when the entry
// is no longer than the key.
std::string_view AfterKey(std::string_view entry, std::string_view key)
{
    return entry.substr(std::min(key.size(), entry.size()));
}

// What stands between `key` and the entry's last character (the closing ")" or quote); empty
// when nothing is left between them (also when the two overlap).
std::string_view InsideKey(std::string_view entry, std::string_view key)
{
    return entry.size() > key.size() + 1 ? entry.substr(key.size(), entry.size() - key.size() - 1)
                                         : std::string_view();
}

// "X,Y" of an origin entry.
std::string_view OriginPair(std::string_view entry)
{
    return InsideKey(entry, kOriginKey);
}

std::string_view DisplacementValue(std::string_view entry)
{
    return AfterKey(entry, kDisplacementKey);
}

// The symbols between the quotes of an axiom entry.
std::string_view AxiomSymbols(std::string_view entry)
{
    return InsideKey(entry, kAxiomKey);
}

// The first rule of a rules entry, after its "{".
std::string_view FirstRule(std::string_view text)
{
    return AfterKey(text, kRulesKey);
}

std::string_view IterationsValue(std::string_view entry)
{
    return AfterKey(entry, kIterationsKey);
}

std::string_view AngleValue(std::string_view entry)
{
    return AfterKey(entry, kAngleKey);
}

std::string_view HeadingValue(std::string_view entry)
{
    return AfterKey(entry, kHeadingKey);
}

// The letters of a steps or moves entry: its value in quotes, upper-case letters other than F
// and G, none that `other` (the letters of the other entry) holds; nullopt for any other
// entry.
std::optional<std::string> LettersOf(
    std::string_view entry, std::string_view key, std::string_view other)
{
    const std::string_view quoted = AfterKey(entry, key);
    if (quoted.size() < 2 || !quoted.starts_with('"') || !quoted.ends_with('"'))
        return std::nullopt;
    const std::string_view letters = quoted.substr(1, quoted.size() - 2);
    for (char letter : letters)
        if (letter < 'A' || letter > 'Z' || letter == 'F' || letter == 'G'
            || other.find(letter) != std::string_view::npos)
            return std::nullopt;
    return std::string(letters);
}

// True when the quote at `at` of a transformation ends its rule and a second rule follows on
// the same line: quote, comma, quote, variable, quote, colon, quote.
bool BeginsSecondRule(std::string_view transformation, std::size_t at)
{
    const std::string_view rest = transformation.substr(at);
    return rest.size() >= 7 && rest.starts_with("\",\"") && rest.substr(4, 3) == "\":\"";
}

// The weights of the rules, one per rule in their order, separated by commas: integer
// numerals that convert. Every variable needs a weight above 0 among its rules.
std::optional<std::vector<std::uint32_t>> ConvertChances(std::string_view text, const TRules& rules)
{
    std::vector<std::uint32_t> chances;
    for (std::size_t start = 0;;) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view numeral = text.substr(start, comma - start);
        const auto value = IsNumeric(numeral, NumeralKind::Integer, ".") ? ConvertInteger(numeral)
                                                                         : std::nullopt;
        if (!value)
            return std::nullopt;
        chances.push_back(static_cast<std::uint32_t>(*value));
        if (comma == text.size())
            break;
        start = comma + 1;
    }
    if (chances.size() != rules.size())
        return std::nullopt;
    std::array<std::uint64_t, 256> total {};
    std::array<bool, 256> hasRule {};
    for (std::size_t r = 0; r < rules.size(); ++r) {
        const auto variable = static_cast<unsigned char>(rules[r].Variable.front());
        hasRule[variable] = true;
        total[variable] += chances[r];
    }
    for (std::size_t b = 0; b < 256; ++b)
        if (hasRule[b] && total[b] == 0)
            return std::nullopt;
    return chances;
}

} // namespace

std::string_view ErrorCaption(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::DrawingData:
        return "Invalid drawing data";
    case ErrorKind::MissingDefinition:
        return "Fractal error";
    case ErrorKind::DefinitionText:
        return "Invalid fractal data";
    case ErrorKind::None:
        break;
    }
    return {};
}

std::string GetDecimalSeparator()
{
    char formatted[32] = {};
    const int length = std::snprintf(formatted, sizeof formatted, "%g", 1.1);
    // "1", the separator, "1"; anything else (which no C library gives) counts as a point.
    if (length < 3 || static_cast<std::size_t>(length) >= sizeof formatted)
        return ".";
    return std::string(formatted + 1, static_cast<std::size_t>(length) - 2);
}

bool IsNumeric(std::string_view text, NumeralKind kind, std::string_view separator)
{
    std::size_t separators = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (!separator.empty() && text.substr(at).starts_with(separator)) {
            ++separators;
            at += separator.size();
        } else if (IsDigit(text[at])) {
            ++at;
        } else {
            return false;
        }
    }
    return separators == 0 || (kind == NumeralKind::Real && separators == 1);
}

std::optional<std::int32_t> ConvertInteger(std::string_view text)
{
    if (text.empty() || text.size() > maxNumeralLength
        || !std::all_of(text.begin(), text.end(), IsDigit))
        return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> ConvertReal(std::string_view text, std::string_view separator)
{
    if (text.empty() || !IsNumeric(text, NumeralKind::Real, separator))
        return std::nullopt;
    // from_chars reads a point whatever the locale, and rounds correctly. A missing side of
    // the separator reads as 0.
    const std::size_t at = separator.empty() ? std::string_view::npos : text.find(separator);
    std::string numeral(text.substr(0, at));
    if (at != std::string_view::npos) {
        numeral += '.';
        numeral += text.substr(at + separator.size());
    }
    if (numeral.size() > maxNumeralLength)
        return std::nullopt;
    if (numeral.front() == '.')
        numeral.insert(numeral.begin(), '0');
    if (numeral.back() == '.')
        numeral.push_back('0');
    double value = 0.0;
    const char* last = numeral.data() + numeral.size();
    const auto [end, error]
        = std::from_chars(numeral.data(), last, value, std::chars_format::fixed);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

std::optional<std::uint32_t> ConvertSeed(std::string_view text)
{
    if (text.empty() || text.size() > maxNumeralLength
        || !std::all_of(text.begin(), text.end(), IsDigit))
        return std::nullopt;
    const std::size_t zeros = std::min(text.find_first_not_of('0'), text.size() - 1);
    text.remove_prefix(zeros);
    std::uint64_t value = 0;
    if (text.size() > 10
        || std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()
        || value > UINT32_MAX)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

namespace {

// A whole decimal number with a point, as from_chars reads it in its general format.
std::optional<long double> ConvertViewNumber(std::string_view text)
{
    long double value = 0;
    if (text.empty() || text.size() > maxNumeralLength)
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string ViewNumberText(long double value)
{
    std::array<char, 64> text {};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? std::string(text.data(), end) : std::string("0");
}

} // namespace

bool DrawsWidths(const FractalDefinition& definition)
{
    return definition.width || definition.widthFactor
        || definition.roles.Count(SymbolRole::ScaleWidth) > 0;
}

std::string ViewLineText(const DefinitionView& view)
{
    std::string text = "view = zoom " + ViewNumberText(view.zoom) + " center "
        + ViewNumberText(view.centreX) + ',' + ViewNumberText(view.centreY);
    if (!view.anchor.empty())
        text += " anchor " + AnchorText({ view.anchor });
    return text;
}

std::optional<DefinitionView> ConvertView(std::string_view text)
{
    if (!text.starts_with(kViewZoomKey))
        return std::nullopt;
    text.remove_prefix(kViewZoomKey.size());
    std::vector<std::uint32_t> address;
    if (const std::size_t anchor = text.find(kViewAnchorKey); anchor != std::string_view::npos) {
        const std::optional<ViewAnchor> read
            = ConvertAnchor(text.substr(anchor + kViewAnchorKey.size()));
        if (!read)
            return std::nullopt;
        address = read->address;
        text = text.substr(0, anchor);
    }
    const std::size_t centre = text.find(kViewCentreKey);
    if (centre == std::string_view::npos)
        return std::nullopt;
    const std::string_view pair = text.substr(centre + kViewCentreKey.size());
    const std::size_t comma = pair.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const auto zoom = ConvertViewNumber(text.substr(0, centre));
    const auto x = ConvertViewNumber(pair.substr(0, comma));
    const auto y = ConvertViewNumber(pair.substr(comma + 1));
    if (!zoom || !x || !y || !(*zoom > 0))
        return std::nullopt;
    if (address.empty() && (*zoom > kMaxViewZoom || *x < 0 || *x > 1 || *y < 0 || *y > 1))
        return std::nullopt;
    if (!address.empty()
        && (*zoom > kMaxAnchoredZoom || std::abs(*x) > kMaxAnchoredOffset
            || std::abs(*y) > kMaxAnchoredOffset))
        return std::nullopt;
    return DefinitionView { *zoom, *x, *y, std::move(address) };
}

bool HasInvalidViewAnchor(std::string_view text)
{
    const std::size_t anchor = text.find(kViewAnchorKey);
    return anchor != std::string_view::npos
        && !ConvertAnchor(text.substr(anchor + kViewAnchorKey.size()));
}

FractalDefinition ReadDefinition(const std::vector<std::string>& lines, bool fMove, bool swapTurn,
    bool colourCodes, std::string_view separator)
{
    return ReadDefinition(
        lines, AlphabetOptions { fMove, swapTurn, colourCodes, false }, separator);
}

FractalDefinition ReadDefinition(const std::vector<std::string>& lines,
    const AlphabetOptions& options, std::string_view separator)
{
    const auto [fMove, swapTurn, colourCodes, branches, letters] = options;
    FractalDefinition result;
    DefinitionError& error = result.error;
    const CleanedLines entries(lines);

    if (entries.Empty()) {
        error = { "Missing fractal definition (L-System)", ErrorKind::MissingDefinition };
        return result;
    }
    // Every fault from here on belongs to the line of the entry at `position`.
    auto fail = [&error, &entries](std::string message, std::size_t position) {
        error = { std::move(message), ErrorKind::DefinitionText, entries.LineOf(position) };
    };
    std::size_t p = 0;
    // A fault about the symbol at `index` of the entry at `position` names it and its column.
    auto failAt
        = [&error, &entries, &fail](std::string message, std::size_t position, std::size_t index) {
              fail(std::move(message), position);
              std::tie(error.column, error.symbol) = entries.ColumnOf(position, index);
          };

    // A first line that opens an origin but does not close it is no origin line at all; it
    // stays where the axiom is expected.
    if (entries[0].starts_with(kOriginKey) && entries[0].ends_with(")")) {
        const std::string_view inner = OriginPair(entries[0]);
        const std::size_t comma = inner.find(',');
        if (comma == std::string_view::npos || comma + 1 == inner.size()
            || !IsNumeric(inner.substr(0, comma), NumeralKind::Integer, separator)
            || !IsNumeric(inner.substr(comma + 1), NumeralKind::Integer, separator)) {
            fail("Invalid origin definition", 0);
            return result;
        }
        result.originX = std::string(inner.substr(0, comma));
        result.originY = std::string(inner.substr(comma + 1));
        p = 1;
    }

    if (entries[p].starts_with(kDisplacementKey)) {
        const std::string_view value = DisplacementValue(entries[p]);
        if (!IsNumeric(value, NumeralKind::Integer, separator)) {
            fail("Invalid displacement definition", p);
            return result;
        }
        result.displacement = std::string(value);
        ++p;
    }

    // A line of exactly `axiom="` opens and closes with the same quote: the empty axiom.
    if (!entries[p].starts_with(kAxiomKey) || !entries[p].ends_with("\"")) {
        fail("Missing or invalid axiom definition", p);
        return result;
    }
    result.axiom = ApplyAlphabetOptions(std::string(AxiomSymbols(entries[p])), fMove, swapTurn);
    if (std::string message = CheckAxiom(result.axiom, colourCodes, branches, letters);
        !message.empty()) {
        const std::size_t unknown = UnknownSymbolAt(result.axiom, branches, letters);
        if (unknown == std::string::npos)
            fail(std::move(message), p);
        else
            failAt(std::move(message), p, kAxiomKey.size() + unknown);
        return result;
    }
    if (std::string message = branches ? CheckBranches(result.axiom, "axiom") : std::string();
        !message.empty()) {
        fail(std::move(message), p);
        return result;
    }

    // One rule per line. Each line ends with one character that is not part of its rule: ","
    // (required on the first line, unchecked on later ones) or the "}" that closes the block.
    const std::string_view first = entries[p + 1];
    if (!first.starts_with(kRulesKey) || !(first.ends_with("}") || first.ends_with(","))) {
        fail("Missing or invalid rules definition", p + 1);
        return result;
    }
    std::string ruleMessage;
    for (;;) {
        ++p;
        const std::string_view line = entries[p];
        std::string_view text = line.substr(0, line.size() - (line.empty() ? 0 : 1));
        if (result.rules.empty())
            text = FirstRule(text);
        TRule& rule = result.rules.emplace_back();
        rule.Text = ApplyAlphabetOptions(std::string(text), fMove, swapTurn);
        ruleMessage = CheckRule(rule, colourCodes, branches, letters);
        if (ruleMessage.empty() && branches)
            ruleMessage
                = CheckBranches(rule.Transformation, "rule " + std::to_string(result.rules.size()));
        if (entries.IsLast(p) || line.ends_with("\"}") || !ruleMessage.empty())
            break;
    }
    if (!ruleMessage.empty()) {
        // An unknown symbol of the transformation, or the variable, is named with its column.
        const std::size_t keyLength = result.rules.size() == 1 ? kRulesKey.size() : 0;
        const TRule& rule = result.rules.back();
        const std::size_t unknown = UnknownSymbolAt(rule.Transformation, branches, letters);
        if (ruleMessage.ends_with("Unknown symbol") && unknown != std::string::npos) {
            failAt(std::move(ruleMessage), p, keyLength + kTransformationAt + unknown);
            error.secondRule = BeginsSecondRule(rule.Transformation, unknown);
        } else if (ruleMessage.ends_with("Invalid variable")) {
            failAt(std::move(ruleMessage), p, keyLength + kVariableAt);
        } else {
            fail(std::move(ruleMessage), p);
        }
        return result;
    }
    // A definition must go on after its rules, whether or not the block was closed. The fault
    // belongs to the last rule line: the block ends there without being followed.
    if (entries.IsLast(p)) {
        fail("Invalid rule definition syntax", p);
        return result;
    }
    ++p;

    const std::string_view iterationsLine = entries[p];
    const std::string_view iterationsValue = IterationsValue(iterationsLine);
    const auto iterations = IsNumeric(iterationsValue, NumeralKind::Integer, separator)
        ? ConvertInteger(iterationsValue)
        : std::nullopt;
    if (!iterationsLine.starts_with(kIterationsKey) || !iterations) {
        fail("Missing or invalid iterations definition", p);
        return result;
    }
    result.iterations = *iterations;
    result.iterationsLine = entries.LineOf(p);
    ++p;

    // Only turns need an angle; a rule's variable is never drawn, so it does not count.
    const bool angleRequired = ContainsTurn(result.axiom)
        || std::any_of(result.rules.begin(), result.rules.end(),
            [](const TRule& rule) { return ContainsTurn(rule.Transformation); });
    if (angleRequired) {
        const std::string_view angleLine = entries[p];
        const std::string_view angleValue = AngleValue(angleLine);
        const auto angle
            = angleLine.starts_with(kAngleKey) ? ConvertReal(angleValue, separator) : std::nullopt;
        if (!angle) {
            fail("Missing or invalid angle", p);
            return result;
        }
        result.angle = *angle;
        ++p;
    } else if (entries[p].starts_with(kAngleKey)) {
        ++p;
    }

    // Entries after the last required one are read while they begin with a trailing key that
    // has not been read yet; the first other entry ends them, and what follows is ignored.
    bool headingRead = false;
    bool stepsRead = false;
    bool movesRead = false;
    bool seedRead = false;
    bool chancesRead = false;
    bool viewRead = false;
    bool widthRead = false;
    bool widthFactorRead = false;
    for (;; ++p) {
        const std::string_view entry = entries[p];
        if (!headingRead && entry.starts_with(kHeadingKey)) {
            // A real numeral like the angle.
            const auto heading = ConvertReal(HeadingValue(entry), separator);
            if (!heading) {
                fail("Invalid heading definition", p);
                return result;
            }
            result.heading = *heading;
            headingRead = true;
        } else if (letters && !stepsRead && entry.starts_with(kStepsKey)) {
            auto steps = LettersOf(entry, kStepsKey, result.moves);
            if (!steps) {
                fail("Invalid steps definition", p);
                return result;
            }
            result.steps = std::move(*steps);
            stepsRead = true;
        } else if (letters && !movesRead && entry.starts_with(kMovesKey)) {
            auto moves = LettersOf(entry, kMovesKey, result.steps);
            if (!moves) {
                fail("Invalid moves definition", p);
                return result;
            }
            result.moves = std::move(*moves);
            movesRead = true;
        } else if (!seedRead && entry.starts_with(kSeedKey)) {
            const auto seed = ConvertSeed(AfterKey(entry, kSeedKey));
            if (!seed) {
                fail("Invalid seed definition", p);
                return result;
            }
            result.seed = *seed;
            result.seedLine = entries.LineOf(p);
            seedRead = true;
        } else if (!chancesRead && entry.starts_with(kChancesKey)) {
            auto chances = ConvertChances(AfterKey(entry, kChancesKey), result.rules);
            if (!chances) {
                fail("Invalid chances definition", p);
                return result;
            }
            result.chances = std::move(*chances);
            chancesRead = true;
        } else if (!viewRead && entry.starts_with(kViewKey)) {
            const auto view = ConvertView(AfterKey(entry, kViewKey));
            if (!view) {
                fail(HasInvalidViewAnchor(AfterKey(entry, kViewKey)) ? "Invalid view anchor"
                                                                     : "Invalid view definition",
                    p);
                return result;
            }
            result.view = std::move(*view);
            result.viewLine = entries.LineOf(p);
            viewRead = true;
        } else if (!widthRead && entry.starts_with(kWidthKey)) {
            // A real numeral like the heading, above 0.
            const auto width = ConvertReal(AfterKey(entry, kWidthKey), separator);
            if (!width || !(*width > 0) || *width > kMostLineWidth) {
                fail("Invalid width definition", p);
                return result;
            }
            result.width = *width;
            widthRead = true;
        } else if (!widthFactorRead && entry.starts_with(kWidthFactorKey)) {
            const auto factor = ConvertReal(AfterKey(entry, kWidthFactorKey), separator);
            if (!factor || !(*factor > 0) || *factor > 1) {
                fail("Invalid width factor definition", p);
                return result;
            }
            result.widthFactor = *factor;
            widthFactorRead = true;
        } else {
            break;
        }
    }
    result.lastLine = entries.LineOf(p - 1);

    // "|" is a symbol only with all letters enabled; the roles stay the default ones unless
    // the definition has a use for another.
    const auto turnsAround
        = [](std::string_view symbols) { return symbols.find('|') != std::string_view::npos; };
    if (turnsAround(result.axiom)
        || std::any_of(result.rules.begin(), result.rules.end(),
            [&](const TRule& rule) { return turnsAround(rule.Transformation); }))
        result.roles.Set('|', SymbolRole::TurnAround);
    // "!" likewise, only with all letters.
    const auto thins
        = [](std::string_view symbols) { return symbols.find('!') != std::string_view::npos; };
    if (thins(result.axiom)
        || std::any_of(result.rules.begin(), result.rules.end(),
            [&](const TRule& rule) { return thins(rule.Transformation); }))
        result.roles.Set('!', SymbolRole::ScaleWidth);
    for (const char letter : result.steps)
        result.roles.Set(letter, SymbolRole::Step);
    for (const char letter : result.moves)
        result.roles.Set(letter, SymbolRole::Move);
    return result;
}

} // namespace ramivex

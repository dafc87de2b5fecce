#include "engine/alphabet.h"

#include "engine/branches.h"

#include <algorithm>

namespace ramivex {

namespace {

bool IsDigit(char symbol)
{
    return symbol >= '0' && symbol <= '9';
}

// The symbols a rule may replace: every drawing symbol but the colour codes and brackets.
bool IsVariableSymbol(char symbol, bool letters)
{
    return symbol == '+' || symbol == '-' || symbol == 'F' || symbol == 'G'
        || (symbol >= 'V' && symbol <= 'Z') || (letters && IsLetterSymbol(symbol));
}

} // namespace

bool IsLetterSymbol(char symbol)
{
    return (symbol >= 'A' && symbol <= 'Z' && symbol != 'F' && symbol != 'G' && symbol < 'V')
        || symbol == '|' || symbol == '!';
}

bool IsAlphabetSymbol(char symbol, bool branches, bool letters)
{
    return IsVariableSymbol(symbol, letters) || IsDigit(symbol)
        || (branches && IsBranchSymbol(symbol));
}

std::size_t UnknownSymbolAt(std::string_view symbols, bool branches, bool letters)
{
    const auto unknown = std::find_if(symbols.begin(), symbols.end(),
        [&](char symbol) { return !IsAlphabetSymbol(symbol, branches, letters); });
    return unknown == symbols.end() ? std::string_view::npos
                                    : static_cast<std::size_t>(unknown - symbols.begin());
}

std::string ApplyAlphabetOptions(std::string text, bool fMove, bool swapTurn)
{
    if (fMove)
        std::replace(text.begin(), text.end(), 'f', 'G');
    if (swapTurn) {
        // Three whole-text passes through a temporary "*", so a "*" the user wrote ends up
        // as "-" as well.
        std::replace(text.begin(), text.end(), '+', '*');
        std::replace(text.begin(), text.end(), '-', '+');
        std::replace(text.begin(), text.end(), '*', '-');
    }
    return text;
}

std::string CheckAxiom(std::string_view axiom, bool colourCodes, bool branches, bool letters)
{
    for (char symbol : axiom) {
        if (!IsAlphabetSymbol(symbol, branches, letters))
            return "Invalid axiom alphabet: Unknown symbol";
        if (IsDigit(symbol) && !colourCodes)
            return "Invalid axiom alphabet: Color codes not enabled";
    }
    return {};
}

std::string CheckRule(TRule& rule, bool colourCodes, bool branches, bool letters)
{
    const std::string& text = rule.Text;
    if (text.size() < 4 || text[0] != '"' || text.compare(2, 2, "\":") != 0)
        return "Invalid rules format";
    if (!IsVariableSymbol(text[1], letters))
        return "Invalid rules alphabet: Invalid variable";

    rule.Variable = text.substr(1, 1);
    rule.Text.erase(0, 4);

    // What remains is the quoted transformation; a lone quote opens and closes it at once.
    const std::string& quoted = rule.Text;
    if (quoted.empty() || quoted.front() != '"' || quoted.back() != '"')
        return "Invalid rules transformation string";
    rule.Transformation = quoted.size() < 2 ? std::string() : quoted.substr(1, quoted.size() - 2);

    std::string message = CheckAxiom(rule.Transformation, colourCodes, branches, letters);
    if (const auto at = message.find("axiom"); at != std::string::npos)
        message.replace(at, 5, "rules");
    return message;
}

} // namespace ramivex

#include "engine/alphabet.h"

#include "engine/branches.h"

#include <algorithm>

namespace ramivex {

namespace {

bool IsDigit(char symbol)
{
    return symbol >= '0' && symbol <= '9';
}

// The symbols a rule may replace: every drawing symbol but the colour codes.
bool IsVariableSymbol(char symbol)
{
    return symbol == '+' || symbol == '-' || symbol == 'F' || symbol == 'G'
        || (symbol >= 'V' && symbol <= 'Z');
}

} // namespace

bool IsAlphabetSymbol(char symbol, bool branches)
{
    return IsVariableSymbol(symbol) || IsDigit(symbol) || (branches && IsBranchSymbol(symbol));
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

std::string CheckAxiom(std::string_view axiom, bool colourCodes, bool branches)
{
    for (char symbol : axiom) {
        if (!IsAlphabetSymbol(symbol, branches))
            return "Invalid axiom alphabet: Unknown symbol";
        if (IsDigit(symbol) && !colourCodes)
            return "Invalid axiom alphabet: Color codes not enabled";
    }
    return {};
}

std::string CheckRule(TRule& rule, bool colourCodes, bool branches)
{
    const std::string& text = rule.Text;
    if (text.size() < 4 || text[0] != '"' || text.compare(2, 2, "\":") != 0)
        return "Invalid rules format";
    if (!IsVariableSymbol(text[1]))
        return "Invalid rules alphabet: Invalid variable";

    rule.Variable = text.substr(1, 1);
    rule.Text.erase(0, 4);

    // What remains is the quoted transformation; a lone quote opens and closes it at once.
    const std::string& quoted = rule.Text;
    if (quoted.empty() || quoted.front() != '"' || quoted.back() != '"')
        return "Invalid rules transformation string";
    rule.Transformation = quoted.size() < 2 ? std::string() : quoted.substr(1, quoted.size() - 2);

    std::string message = CheckAxiom(rule.Transformation, colourCodes, branches);
    if (const auto at = message.find("axiom"); at != std::string::npos)
        message.replace(at, 5, "rules");
    return message;
}

} // namespace ramivex

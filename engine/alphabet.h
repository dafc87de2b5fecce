#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ramivex {

// One rewriting rule. `Text` is the rule as written until CheckRule has accepted its
// format and variable; from then on it is the quoted transformation alone.
struct TRule {
    std::string Text;
    std::string Variable;
    std::string Transformation;
    friend bool operator==(const TRule&, const TRule&) = default;
};

// The rules in the order written; never sorted or merged.
using TRules = std::vector<TRule>;

// The three switches of Options > Alphabet.
struct AlphabetOptions {
    bool fMove = false; // "Use f to move without drawing"
    bool swapTurn = false; // "Use - to turn right, + to turn left"
    bool colourCodes = true; // "Enable alphabet color codes"
    bool branches = false; // "Enable branches [ ]"
};

// True for the symbols a drawn string may hold: F G + - V W X Y Z and the digits, and with
// `branches` also "[" and "]".
bool IsAlphabetSymbol(char symbol, bool branches = false);

// Every "f" becomes "G" with f-move; with swap-turn "+" and "-" are exchanged, and a "*"
// (the temporary of the exchange) is read as "-".
std::string ApplyAlphabetOptions(std::string text, bool fMove, bool swapTurn);

// Empty when every character is a symbol of the alphabet (digits only with colour codes,
// brackets only with `branches`); otherwise the message for the first fault. Whether the
// brackets are balanced is CheckBranches's question.
std::string CheckAxiom(std::string_view axiom, bool colourCodes, bool branches = false);

// Checks a rule whose `Text` is set; on the way fills `Variable` and `Transformation` and
// shortens `Text`. Returns the message of the first failing step, empty on success. A
// bracket is never a rule's variable.
std::string CheckRule(TRule& rule, bool colourCodes, bool branches = false);

} // namespace ramivex

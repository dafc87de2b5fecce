#pragma once

#include <cstddef>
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
    bool letters = false; // "Enable all letters"
};

// True for the symbols a drawn string may hold: F G + - V W X Y Z and the digits, with
// `branches` also "[" and "]", and with `letters` also every upper-case letter A-Z, "|" and "!".
bool IsAlphabetSymbol(char symbol, bool branches = false, bool letters = false);

// True for the symbols that only Enable all letters accepts: the upper-case letters other
// than F, G and V-Z, "|" (turn around) and "!" (thinner lines).
bool IsLetterSymbol(char symbol);

// The index of the first symbol of `symbols` that the alphabet does not hold (digits count as
// held whether or not colour codes are enabled); npos when there is none.
std::size_t UnknownSymbolAt(std::string_view symbols, bool branches = false, bool letters = false);

// Every "f" becomes "G" with f-move; with swap-turn "+" and "-" are exchanged, and a "*"
// (the temporary of the exchange) is read as "-".
std::string ApplyAlphabetOptions(std::string text, bool fMove, bool swapTurn);

// Empty when every character is a symbol of the alphabet (digits only with colour codes,
// brackets only with `branches`, letters, "|" and "!" only with `letters`); otherwise the message
// for the first fault. Whether the brackets are balanced is CheckBranches's question.
std::string CheckAxiom(
    std::string_view axiom, bool colourCodes, bool branches = false, bool letters = false);

// Checks a rule whose `Text` is set; on the way fills `Variable` and `Transformation` and
// shortens `Text`. Returns the message of the first failing step, empty on success. A
// bracket is never a rule's variable; with `letters` every upper-case letter, "|" and "!" is one.
std::string CheckRule(TRule& rule, bool colourCodes, bool branches = false, bool letters = false);

} // namespace ramivex

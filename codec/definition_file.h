#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ramivex {

// The encoding a definition file was read in, and is written back in.
enum class TextEncoding {
    Utf8, // no byte-order mark
    Utf8Bom,
    Utf16LE, // with its byte-order mark
    Utf16BE, // with its byte-order mark
};

// The lines of a definition file, each as UTF-8 text without its line end.
struct DecodedDefinition {
    std::vector<std::string> lines;
    TextEncoding encoding = TextEncoding::Utf8;
    // Byte sequences that are not valid in `encoding`, counted as the longest invalid
    // stretches that could start a valid sequence (each stray byte counts on its own). In
    // UTF-8 files they are kept byte for byte in `lines`, so writing the lines back in UTF-8
    // restores them; in UTF-16 files a lone surrogate is kept as its generalised UTF-8 form
    // (three bytes, which UTF-16 output turns back into the same code unit) and an odd last
    // byte becomes U+FFFD.
    std::size_t invalidSequences = 0;
};

// Splits a file's bytes into lines: a leading byte-order mark of UTF-8, UTF-16 LE or
// UTF-16 BE selects that encoding and is not part of the text (otherwise UTF-8); CR LF, LF
// and CR each end a line; a line break at the very end adds no empty line, so an empty file
// has no lines and a file of a single line break has one empty line.
DecodedDefinition DecodeDefinitionFile(std::string_view bytes);

// The decoded lines as valid UTF-8, for a display that cannot hold anything else: each
// sequence that `invalidSequences` counts becomes one U+FFFD (so a lone surrogate of a UTF-16
// file is one, not three), and everything else stays as it is.
std::vector<std::string> ReplaceInvalidSequences(const DecodedDefinition& decoded);

// The bytes of a definition file: every line followed by CR LF, in `encoding` with its
// byte-order mark. Lines hold no line breaks. For UTF-16, invalid UTF-8 in a line becomes
// U+FFFD, and generalised UTF-8 surrogates become their code units. Utf8 is written without
// a mark, except when the text itself begins with bytes that reading would take for one (a
// first line starting with U+FEFF, say): then a UTF-8 mark is written in front, so that
// reading the file back yields the same lines.
std::string EncodeDefinitionFile(const std::vector<std::string>& lines, TextEncoding encoding);

} // namespace ramivex

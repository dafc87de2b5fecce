#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string_view>
#include <vector>

namespace ramivex {

// A PNG image written from bands of rows, each band compressed by itself, so that bands may be
// compressed on several threads at once and written in order: 8-bit RGB, no filter, the
// fastest compression. The bytes follow from the pixels and where the bands are cut alone.

// One band compressed: a piece of the image's one deflate stream that ends on a byte, and
// what the stream's checksum needs of it.
struct PngBand {
    std::vector<std::uint8_t> deflated;
    std::uint32_t adler = 1; // of the band's bytes before compression
    std::uint64_t length = 0; // those bytes: a filter byte and 3 (or 4) bytes a pixel a row
};

// Fills `rgb` (3 bytes a pixel, red first) with row `y` of the band, from 0.
using PngBandRow = std::function<void(int y, std::uint8_t* rgb)>;

// Compresses `rows` rows of `width` pixels into `band`; `last` for the image's last band,
// which ends the stream. Safe on any thread. False when zlib finds no memory. With
// `channels` 4 a row is RGBA (4 bytes a pixel, alpha last, not premultiplied), for an image
// whose writer says so.
[[nodiscard]] bool CompressPngBand(
    int width, int rows, bool last, const PngBandRow& row, PngBand& band, int channels = 3);

// Writes the bands to a stream in order: Begin, every band from the top, End. Check the
// stream for a failed write.
class PngBandWriter {
public:
    // The signature and the header of a width x height image, both positive, followed by
    // `chunks` (whole chunks as bytes, such as PngSourceChunks); an RGBA image where
    // `channels` is 4.
    PngBandWriter(
        std::ostream& out, int width, int height, std::string_view chunks = {}, int channels = 3);

    // The band below the ones written so far.
    void Write(const PngBand& band);

    // The stream's checksum and the image's end.
    void End();

private:
    void Chunk(const char* type, const std::uint8_t* data, std::size_t size);

    std::ostream& out_;
    std::uint32_t adler_ = 1;
};

} // namespace ramivex

#include "codec/png_rows.h"

#include <csetjmp>
#include <png.h>
#include <vector>

namespace ramivex {

namespace {

[[noreturn]] void OnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp)
{
}

void Write(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::ostream*>(png_get_io_ptr(png));
    out->write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
    if (!out->good())
        png_error(png, "write failed");
}

void Flush(png_structp)
{
}

// A source that throws stops the encoding: nothing may unwind through libpng's frames.
bool Ask(const PngRowSource& rows, int y, png_bytep row) noexcept
{
    try {
        return rows(y, row);
    } catch (...) {
        return false;
    }
}

// Every object with a destructor belongs to the caller, so the longjmp out of libpng skips
// none.
bool Encode(png_structp png, png_infop info, int width, int height, const PngRowSource& rows,
    std::vector<png_byte>& row)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
        PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    // Posters have tens of millions of pixels, mostly background: the fastest compression
    // keeps the encoding from taking most of the time, at little cost in size.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        if (!Ask(rows, y, row.data()))
            return false;
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    return true;
}

} // namespace

bool StreamPng(std::ostream& out, int width, int height, const PngRowSource& rows)
{
    if (width <= 0 || height <= 0)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    png_set_write_fn(png, &out, Write, Flush);
    const bool done = Encode(png, info, width, height, rows, row);
    png_destroy_write_struct(&png, &info);
    return done && out.good();
}

} // namespace ramivex

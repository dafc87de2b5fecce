#include "codec/testing/decoded_png.h"

#include <cstddef>
#include <fstream>
#include <iterator>
#include <png.h>
#include <string>
#include <vector>

namespace ramivex::testing {

std::optional<DecodedPng> DecodePng(std::string_view bytes)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return std::nullopt;
    const std::uint32_t fileFormat = image.format;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return std::nullopt;
    DecodedPng decoded { Bitmap(static_cast<int>(image.width), static_cast<int>(image.height)),
        fileFormat };
    std::size_t i = 0;
    for (int y = 0; y < decoded.bitmap.Height(); ++y) {
        for (int x = 0; x < decoded.bitmap.Width(); ++x, i += 3) {
            decoded.bitmap.SetPixel(x, y,
                static_cast<Colour>(rgb[i]) | static_cast<Colour>(rgb[i + 1]) << 8
                    | static_cast<Colour>(rgb[i + 2]) << 16);
        }
    }
    return decoded;
}

std::optional<DecodedPng> DecodePngFile(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return std::nullopt;
    const std::string bytes { std::istreambuf_iterator<char>(stream), {} };
    return DecodePng(bytes);
}

} // namespace ramivex::testing

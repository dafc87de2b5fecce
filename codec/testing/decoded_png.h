#pragma once

#include "engine/testing/testing_namespace.h"
#include "raster/bitmap.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace ramivex::testing {

// A PNG image read back by libpng: its pixels as a Bitmap and the pixel format the file
// stores (a PNG_FORMAT_* value of libpng's simplified interface).
struct DecodedPng {
    Bitmap bitmap;
    std::uint32_t fileFormat;
};

// nullopt when libpng cannot read the bytes as a PNG image.
std::optional<DecodedPng> DecodePng(std::string_view bytes);

// The same for the bytes of a file; nullopt also when it cannot be read.
std::optional<DecodedPng> DecodePngFile(const std::filesystem::path& path);

} // namespace ramivex::testing

#pragma once
// Pictures for the imaging and document-picture tests, made in memory with the
// codec libraries themselves: smooth patterns (which compress well), noise
// (which does not), and hostile files (a header claiming a huge picture, a
// progressive JPEG of very many scans, a vector-picture blob).
#include <cstdint>
#include <string>

#include "imaging/image.h"

namespace zelt::testing {

// Every pixel a function of its place; with alpha, the top-left quarter is
// fully transparent and the rest opaque.
imaging::Image pattern_image(std::uint32_t width, std::uint32_t height, int channels, int bit_depth = 8);
// Random 8-bit pixels from `seed`; with alpha, the left half is fully transparent.
imaging::Image noise_image(std::uint32_t width, std::uint32_t height, int channels, unsigned seed = 1);

std::string png_file(const imaging::Image& image);
// Baseline, 8-bit grey or RGB.
std::string jpeg_file(const imaging::Image& image, int quality = 90);
// Lossless, 8-bit RGB or RGBA.
std::string webp_file(const imaging::Image& image);

// A well-formed PNG start whose header claims `width` × `height` RGB pixels,
// followed by a tiny image-data chunk and the end chunk.
std::string png_claiming_size(std::uint32_t width, std::uint32_t height);
// A small progressive JPEG whose last scan is repeated until it has `scans` scans.
std::string many_scans_jpeg(int scans);
// The start of a placeable Windows Metafile, as office files carry them.
std::string wmf_like_blob();

// The pixel at (x, y) as 8-bit RGBA.
struct Rgba {
  int r, g, b, a;
};
Rgba pixel_at(const imaging::Image& image, std::uint32_t x, std::uint32_t y);

}  // namespace zelt::testing

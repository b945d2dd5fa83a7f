// Checks on what the viewer writes, by outside tools: the XML parser and a real SVG renderer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace picture_check {

// Whether xmllint parses the file as XML without a complaint; its messages in *why.
bool well_formed_xml(const std::string& path, std::string* why);
// The same for its HTML parser.
bool well_formed_html(const std::string& path, std::string* why);

struct image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // row by row, four bytes a pixel
  const std::uint8_t* at(int x, int y) const {
    return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)) *
                 4];
  }
};

// Renders an SVG file to PNG with rsvg-convert and reads the pixels back;
// false (with the reason in *why) when either step fails.
bool render(const std::string& svg_path, const std::string& png_path, image* out, std::string* why);

// Share of pixels that are not (nearly) white.
double inked_share(const image& img);
// Pixels whose colour is near `rgb` (0xRRGGBB), in the rectangle given.
long pixels_near(const image& img, std::uint32_t rgb, int x0, int y0, int x1, int y1);

}  // namespace picture_check

// Outside checks of SVG and HTML files.
#include "tests/picture_check.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace picture_check {

namespace {

// Runs the command through the shell with both of its streams sent to the log file, reads the log
// into *why and deletes it. Success needs exit status 0 and, when why is given, an empty log, so
// any message from the tool counts as a failure even if it exits with 0.
bool run_quietly(const std::string& command, const std::string& log, std::string* why) {
  const int status = std::system((command + " > '" + log + "' 2>&1").c_str());
  std::ifstream f(log);
  std::ostringstream s;
  s << f.rdbuf();
  if (why) *why = s.str();
  std::remove(log.c_str());
  return status == 0 && (why == nullptr || why->empty());
}

}  // namespace

bool well_formed_xml(const std::string& path, std::string* why) {
  std::string scratch;
  // Handing run_quietly a scratch string when why is null keeps its empty-log check, so a warning
  // still fails the check when the caller does not want the text.
  return run_quietly("xmllint --noout '" + path + "'", path + ".xmllint", why ? why : &scratch);
}

bool well_formed_html(const std::string& path, std::string* why) {
  std::string scratch;
  return run_quietly("xmllint --html --noout '" + path + "'", path + ".xmllint",
                     why ? why : &scratch);
}

bool render(const std::string& svg_path, const std::string& png_path, image* out,
            std::string* why) {
  std::string messages;
  // The tool's messages go to png_path + ".log", which is read back and removed whatever the exit
  // status, so they can be quoted in the reason.
  const int status = std::system(
      ("rsvg-convert -o '" + png_path + "' '" + svg_path + "' > '" + png_path + ".log' 2>&1")
          .c_str());
  {
    std::ifstream f(png_path + ".log");
    std::ostringstream s;
    s << f.rdbuf();
    messages = s.str();
  }
  std::remove((png_path + ".log").c_str());
  if (status != 0) {
    *why =
        "rsvg-convert failed (is librsvg2-bin installed? scripts/setup installs it): " + messages;
    return false;
  }
  // The simplified libpng API needs the structure zeroed and its version set before begin_read
  // fills in width and height.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, png_path.c_str())) {
    *why = std::string("cannot read the PNG: ") + png.message;
    return false;
  }
  // Set between begin_read and finish_read so libpng converts any PNG to four bytes a pixel, the
  // layout image::at indexes.
  png.format = PNG_FORMAT_RGBA;
  out->width = static_cast<int>(png.width);
  out->height = static_cast<int>(png.height);
  out->rgba.assign(PNG_IMAGE_SIZE(png), 0);
  // Row stride 0 means packed rows of width * 4 bytes, matching the buffer sized by
  // PNG_IMAGE_SIZE.
  if (!png_image_finish_read(&png, nullptr, out->rgba.data(), 0, nullptr)) {
    *why = std::string("cannot decode the PNG: ") + png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

double inked_share(const image& img) {
  long inked = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const std::uint8_t* p = img.at(x, y);
      // A pixel is inked when alpha is above 128 and any channel is below 230: (240,240,200,255)
      // counts for its blue, (250,250,250,255) does not, and a transparent pixel never does.
      if (p[3] > 128 && (p[0] < 230 || p[1] < 230 || p[2] < 230)) ++inked;
    }
  return static_cast<double>(inked) / (static_cast<double>(img.width) * img.height);
}

long pixels_near(const image& img, std::uint32_t rgb, int x0, int y0, int x1, int y1) {
  const int r = static_cast<int>(rgb >> 16), g = static_cast<int>((rgb >> 8) & 255),
            b = static_cast<int>(rgb & 255);
  long n = 0;
  for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
      const std::uint8_t* p = img.at(x, y);
      // Near means the channel differences add up to less than 60: for 0xFF0000, (230,20,10) gives
      // 25+20+10=55 and counts. Alpha is not looked at; the rectangle is half-open and clipped to
      // the image.
      if (std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b) < 60) ++n;
    }
  return n;
}

}  // namespace picture_check

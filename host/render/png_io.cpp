#include "host/render/png_io.h"

#include <png.h>

#include "host/core/log.h"

namespace host::render {

// Both directions use libpng's simplified API (png_image): RGBA8, rows from the top, no setjmp.
bool writePng(const std::string& path, const Image& image) {
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
    logError("screenshot " + path + ": no image to write");
    return false;
  }
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = png_uint_32(image.width);
  img.height = png_uint_32(image.height);
  img.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&img, path.c_str(), 0, image.rgba.data(), 0, nullptr)) {
    logError("screenshot " + path + ": writing the PNG failed (" + img.message + ")");
    png_image_free(&img);
    return false;
  }
  return true;
}

std::optional<Image> readPng(const std::string& path) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) {
    logError("texture " + path + ": cannot read it as a PNG (" + img.message + ")");
    return std::nullopt;
  }
  img.format = PNG_FORMAT_RGBA;
  Image out;
  out.width = int(img.width);
  out.height = int(img.height);
  out.rgba.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
    logError("texture " + path + ": the PNG is damaged (" + img.message + ")");
    png_image_free(&img);
    return std::nullopt;
  }
  return out;
}

}  // namespace host::render

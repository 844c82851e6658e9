#pragma once
// PNG files: screenshots out, textures in (libpng).

#include <optional>
#include <string>

#include "host/render/renderer.h"

namespace host::render {

/// Writes an RGBA image (rows from the top) as a PNG; logs and answers false on failure.
bool writePng(const std::string& path, const Image& image);
/// Reads a PNG as RGBA8, rows from the top; logs and answers nothing when the file is missing or not a PNG.
std::optional<Image> readPng(const std::string& path);

}  // namespace host::render

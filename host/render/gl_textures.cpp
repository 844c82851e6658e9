// The GL renderer's textures: made, updated and dropped by handle, and the material textures read from PNG files.
#include <algorithm>

#include "host/core/log.h"
#include "host/render/gl_impl.h"
#include "host/render/material.h"
#include "host/render/png_io.h"

namespace host::render {

// Returns 0 for an empty size. Handles count up from 1, which leaves 0 free to mean no texture.
// The new texture stays bound.
TextureHandle GlRenderer::createTexture(int w, int h, PixelFormat format, const uint8_t* pixels) {
  if (w <= 0 || h <= 0) return 0;
  GpuTexture t{0, w, h, format};
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  // Rows are tightly packed: an A8 image 5 wide has 5 bytes a row, where the default alignment of
  // 4 would step 8 and skew the picture.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  std::vector<uint8_t> zero;
  // Passing null to glTexImage2D would leave the contents undefined, so a texture made without
  // pixels starts as zeros.
  if (!pixels) {
    zero.assign(size_t(w) * size_t(h) * (format == PixelFormat::A8 ? 1 : 4), 0);
    pixels = zero.data();
  }
  if (format == PixelFormat::A8)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  const TextureHandle handle = m_impl->nextTexture++;
  m_impl->textures[handle] = t;
  return handle;
}

// An unknown handle or null pixels is ignored without a word, an area outside the texture with a
// log line. The pixels must be in the texture's own format, area.w to a row with no padding.
void GlRenderer::updateTexture(TextureHandle texture, PixelRect area, const uint8_t* pixels) {
  auto it = m_impl->textures.find(texture);
  if (it == m_impl->textures.end() || !pixels) return;
  const GpuTexture& t = it->second;
  if (area.x < 0 || area.y < 0 || area.w <= 0 || area.h <= 0 || area.x + area.w > t.w || area.y + area.h > t.h) {
    logError("texture " + std::to_string(texture) + ": update area lies outside the texture; ignored");
    return;
  }
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const bool a8 = t.format == PixelFormat::A8;
  glTexSubImage2D(GL_TEXTURE_2D, 0, area.x, area.y, area.w, area.h, a8 ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void GlRenderer::destroyTexture(TextureHandle texture) {
  auto it = m_impl->textures.find(texture);
  if (it == m_impl->textures.end()) return;
  glDeleteTextures(1, &it->second.id);
  m_impl->textures.erase(it);
}

Vec2 GlRenderer::textureSize(TextureHandle texture) const {
  auto it = m_impl->textures.find(texture);
  return it == m_impl->textures.end() ? Vec2(0) : Vec2(it->second.w, it->second.h);
}

// Falls back to the white texel, so drawing with handle 0 or a destroyed texture still has
// something valid to sample.
GLuint GlRenderer::Impl::textureId(TextureHandle h) const {
  auto it = textures.find(h);
  return it == textures.end() ? white : it->second.id;
}

// A handle set on the material wins over its path. A path is read once and its result remembered,
// failures as 0, so a missing file is not tried again at each draw.
TextureHandle GlRenderer::Impl::materialTexture(const Material& m, GlRenderer& self) {
  if (m.texture()) return m.texture();
  if (m.texturePath().empty()) return 0;
  auto it = textureFiles.find(m.texturePath());
  if (it != textureFiles.end()) return it->second;
  TextureHandle h = 0;
  if (auto img = readPng(m.texturePath())) {
    // Mesh texture coordinates have (0, 0) at the image's bottom left: upload the rows bottom first.
    std::vector<uint8_t> flipped(img->rgba.size());
    const size_t row = size_t(img->width) * 4;
    for (int y = 0; y < img->height; ++y)
      std::copy_n(&img->rgba[size_t(img->height - 1 - y) * row], row, &flipped[size_t(y) * row]);
    h = self.createTexture(img->width, img->height, PixelFormat::RGBA8, flipped.data());
    // createTexture clamps at the edges, but material tiling takes coordinates past 1, so these
    // textures are switched to repeat.
    glBindTexture(GL_TEXTURE_2D, textureId(h));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  textureFiles[m.texturePath()] = h;
  return h;
}

}  // namespace host::render

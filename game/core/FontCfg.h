#pragma once
// The sprite-sheet description of a bitmap font (the JSON "hash" layout that texture packers write) and the glyph
// record computed from one of its sub-images.
//
//   FontCfg cfg = SerializationHelper::FromJson<FontCfg>(sheetJson);
//   FontGlyph g = cfg.frames.at("0.png").GetUv(cfg.meta.size);

#include <map>
#include <string>
#include <tuple>

#include "game/core/StoredFields.h"

/// A width and a height in pixels.
struct Size2 {
  float w = 0;
  float h = 0;
  static constexpr auto Fields = std::make_tuple(Stored("w", &Size2::w), Stored("h", &Size2::h));
};

/// A rectangle in pixels: x, y of its corner, width and height.
struct Size4 {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
  static constexpr auto Fields =
      std::make_tuple(Stored("x", &Size4::x), Stored("y", &Size4::y), Stored("w", &Size4::w), Stored("h", &Size4::h));
};

/// A rectangle of a glyph record.
struct GlyphRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  bool operator==(const GlyphRect&) const = default;
};

/// One character of a bitmap font: where it is on the sheet (uv, 0..1 with y counted upwards), where it is drawn
/// relative to the pen (vert), and how far the pen moves (advance).
struct FontGlyph {
  int index = 0;
  GlyphRect uv;
  GlyphRect vert;
  float advance = 0;
  int size = 0;
  int style = 0;
  bool operator==(const FontGlyph&) const = default;
};

/// The sheet itself.
struct Meta {
  std::string app;
  std::string version;
  std::string image;
  std::string format;
  Size2 size;  // the sheet's size in pixels
  float scale = 0;
  std::string smartupdate;
  static constexpr auto Fields =
      std::make_tuple(Stored("app", &Meta::app), Stored("version", &Meta::version), Stored("image", &Meta::image),
                      Stored("format", &Meta::format), Stored("size", &Meta::size), Stored("scale", &Meta::scale),
                      Stored("smartupdate", &Meta::smartupdate));
};

/// One sub-image of the sheet.
struct Img {
  Size4 frame;  // its rectangle on the sheet in pixels, y counted downwards from the top
  Size4 spriteSourceSize;
  bool rotated = false;
  bool trimmed = false;
  Size2 sourceSize;

  /// The glyph record of this sub-image on a sheet of `size` pixels.
  FontGlyph GetUv(const Size2& size) const;

  static constexpr auto Fields = std::make_tuple(
      Stored("frame", &Img::frame), Stored("spriteSourceSize", &Img::spriteSourceSize),
      Stored("rotated", &Img::rotated), Stored("trimmed", &Img::trimmed), Stored("sourceSize", &Img::sourceSize));
};

struct FontCfg {
  Meta meta;
  std::map<std::string, Img> frames;  // by sub-image name
  static constexpr auto Fields = std::make_tuple(Stored("meta", &FontCfg::meta), Stored("frames", &FontCfg::frames));
};

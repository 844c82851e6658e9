#pragma once
// Assets: what content packs and built-in resources hold. One asset per pack, of one kind.
//
// A pack keeps its payload bytes; the asset is decoded from them the first time it is asked for and then kept for
// the rest of the process. Kinds without a decoder of their own (audio, images, fonts until their facilities register
// one) come out as BinaryAsset holding the payload. A facility that wants its own asset object for a kind registers a
// decoder once:
//
//   host::content::registerAssetDecoder(host::content::AssetKind::Audio,
//       [](const host::content::Pack& pack, std::string& error) -> std::shared_ptr<host::content::Asset> {
//         return AudioClip::fromBytes(pack.assetName(), pack.payload(), error);   // nullptr + error when bad
//       });

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace host::content {

class Pack;

/// The kind of asset a pack holds. The numbers are part of the pack file format: never renumber.
enum class AssetKind : uint16_t {
  Text = 1,      // UTF-8 text (tables, settings, level data)
  Template = 2,  // a node tree with components (pages, levels, prefabs)
  Scene = 3,     // a scene: several root node trees
  Audio = 4,     // an audio file (WAV / Ogg) as written
  Image = 5,     // an image file (PNG) as written
  Font = 6,      // a font file (TTF / OTF / TTC) as written
  Manifest = 7,  // the pack catalogue: every pack and its full dependency list
  Binary = 8,    // any other bytes
};

/// The kind's name as content and messages write it ("template", "audio" ...); "" for an unknown number.
const char* kindName(AssetKind kind);
/// True for a number that names a kind.
bool validKind(uint16_t kind);

/// Base of every loaded asset.
class Asset {
 public:
  Asset(std::string name, AssetKind kind) : m_name(std::move(name)), m_kind(kind) {}
  virtual ~Asset() = default;
  Asset(const Asset&) = delete;
  Asset& operator=(const Asset&) = delete;
  /// The asset's name: the last segment of its asset path, case kept ("PageGame").
  const std::string& name() const { return m_name; }
  AssetKind kind() const { return m_kind; }

 private:
  std::string m_name;
  AssetKind m_kind;
};

/// A text asset (Json/constant, build settings ...).
class TextAsset final : public Asset {
 public:
  TextAsset(std::string name, std::string text) : Asset(std::move(name), AssetKind::Text), m_text(std::move(text)) {}
  const std::string& text() const { return m_text; }

 private:
  std::string m_text;
};

/// Bytes of a kind that no facility decodes (or that its facility reads itself, such as a font file).
class BinaryAsset final : public Asset {
 public:
  BinaryAsset(std::string name, AssetKind kind, std::string bytes)
      : Asset(std::move(name), kind), m_bytes(std::move(bytes)) {}
  const std::string& bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
};

/// Turns a pack's payload into its asset; returns nullptr and fills `error` when the payload is bad.
using AssetDecoder = std::function<std::shared_ptr<Asset>(const Pack& pack, std::string& error)>;

/// Sets the decoder of a kind (replacing an earlier one). Templates, scenes, texts and the manifest have theirs.
void registerAssetDecoder(AssetKind kind, AssetDecoder decoder);

/// The decoder of a kind, or nullptr (then the asset is a BinaryAsset).
const AssetDecoder* findAssetDecoder(AssetKind kind);

}  // namespace host::content

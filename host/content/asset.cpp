#include "host/content/asset.h"

#include <map>
#include <mutex>

#include "host/content/manifest.h"
#include "host/content/pack.h"
#include "host/content/template.h"

namespace host::content {

const char* kindName(AssetKind kind) {
  switch (kind) {
    case AssetKind::Text:
      return "text";
    case AssetKind::Template:
      return "template";
    case AssetKind::Scene:
      return "scene";
    case AssetKind::Audio:
      return "audio";
    case AssetKind::Image:
      return "image";
    case AssetKind::Font:
      return "font";
    case AssetKind::Manifest:
      return "manifest";
    case AssetKind::Binary:
      return "binary";
  }
  return "";
}

bool validKind(uint16_t kind) { return kind >= 1 && kind <= 8; }

namespace {
struct DecoderTable {
  std::mutex mutex;
  std::map<AssetKind, std::unique_ptr<AssetDecoder>> decoders;
  DecoderTable() {
    decoders[AssetKind::Text] = std::make_unique<AssetDecoder>([](const Pack& p, std::string&) {
      return std::make_shared<TextAsset>(p.assetName(), std::string(p.payload()));
    });
    auto templates = [](const Pack& p, std::string& error) -> std::shared_ptr<Asset> {
      return Template::fromPayload(p.payload(), p.assetPath(), p.kind(), error);
    };
    decoders[AssetKind::Template] = std::make_unique<AssetDecoder>(templates);
    decoders[AssetKind::Scene] = std::make_unique<AssetDecoder>(templates);
    decoders[AssetKind::Manifest] =
        std::make_unique<AssetDecoder>([](const Pack& p, std::string& error) -> std::shared_ptr<Asset> {
          return Manifest::fromPayload(p.payload(), error);
        });
  }
};
DecoderTable& decoderTable() {
  static DecoderTable t;
  return t;
}
}  // namespace

void registerAssetDecoder(AssetKind kind, AssetDecoder decoder) {
  auto& t = decoderTable();
  std::lock_guard lock(t.mutex);
  t.decoders[kind] = std::make_unique<AssetDecoder>(std::move(decoder));
}

const AssetDecoder* findAssetDecoder(AssetKind kind) {
  auto& t = decoderTable();
  std::lock_guard lock(t.mutex);
  auto it = t.decoders.find(kind);
  return it == t.decoders.end() ? nullptr : it->second.get();
}

}  // namespace host::content

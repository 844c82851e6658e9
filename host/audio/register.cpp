#include "host/audio/clip.h"
#include "host/audio/source.h"
#include "host/content/pack.h"
#include "host/content/schema.h"

namespace host::audio {

void registerAudio() {
  content::registerAssetDecoder(content::AssetKind::Audio,
                                [](const content::Pack& pack, std::string& error) -> std::shared_ptr<content::Asset> {
                                  return AudioClip::fromBytes(pack.assetName(), pack.payload(), error);
                                });
  content::schemas()
      .add<AudioSource>("AudioSource")
      .property("volume", &AudioSource::setVolume)
      .property("pitch", &AudioSource::setPitch)
      .property("mute", &AudioSource::setMute)
      .property("loop", &AudioSource::setLoop)
      .property("playOnAwake", &AudioSource::setPlayOnAwake);
}

}  // namespace host::audio

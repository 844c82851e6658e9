#pragma once
// Content packs: one asset per file, in our own format.
//
// File layout (little-endian):
//   "INKP"                 4 bytes, the magic
//   format version         u16 (kPackFormatVersion)
//   kind                   u16 (AssetKind)
//   checksum               u32, CRC-32 (zlib) of every byte of the file except these four
//   name length, name      u16, bytes: the asset's name ("PageGame")
//   path length, path      u16, bytes: the asset path it was built from ("UI/PageGame")
//   payload length         u64
//   payload                the compiled template, the text, the audio/image/font file ...
// A reader accepts a file only when every length agrees with the file's size and the checksum matches, so a
// truncated, padded or bit-flipped pack is refused as a whole (a failed load with a log line), never half-read.
//
// Reading: readPack() synchronously; readPackAsync() reads and checks the file on a worker thread and completes its
// AsyncOp on the main thread, in frame step 2 (transfers) of the current engine's PackReads (in a headless run, always
// in the frame after the one that asked, whatever the machine's load, so headless runs are repeatable), so a routine
// can
//   auto load = host::content::readPackAsync(file);
//   co_await load->op;
//   if (!load->pack) { ... load->error says why ... }

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "host/content/asset.h"
#include "host/core/engine.h"
#include "host/core/routine.h"

namespace host::content {

inline constexpr char kPackMagic[4] = {'I', 'N', 'K', 'P'};
inline constexpr uint16_t kPackFormatVersion = 1;
/// The longest chain of packs decoded one inside another (a template, the templates it includes, theirs ...).
inline constexpr size_t kMaxIncludeDepth = 64;
/// The largest pack file read, in bytes (the largest built pack, the music, is under 2 MiB).
inline constexpr uint64_t kMaxPackBytes = uint64_t(64) << 20;

/// CRC-32 (zlib's, the one of the pack checksum and the catalogue's "crc") of `bytes`, continuing from `crc` (the
/// CRC of the bytes before them; 0 to start). Any length.
uint32_t crc32Of(std::string_view bytes, uint32_t crc = 0);

/// A loaded pack: its header and payload, and the asset decoded from it on first use.
class Pack {
 public:
  /// `bytes` holds the payload at [payloadAt, payloadAt + payloadSize) (a whole pack file, or just the payload).
  Pack(std::string file, AssetKind kind, std::string assetName, std::string assetPath, std::string bytes,
       size_t payloadAt, size_t payloadSize);
  /// The file it was read from ("" when built in memory).
  const std::string& file() const { return m_file; }
  AssetKind kind() const { return m_kind; }
  const std::string& assetName() const { return m_assetName; }
  const std::string& assetPath() const { return m_assetPath; }
  std::string_view payload() const { return std::string_view(m_bytes).substr(m_payloadAt, m_payloadSize); }

  /// The asset called `name`, decoded on the first call and kept; nullptr when the pack holds no asset of that name
  /// or its payload does not decode (logged once, with the reason). Asked for while it is being decoded on this
  /// thread (a template that includes itself), or from deeper than kMaxIncludeDepth decodings, it answers nullptr
  /// (logged) and stays undecoded.
  std::shared_ptr<Asset> loadAsset(std::string_view name);
  /// The pack's one asset (loadAsset with its own name).
  std::shared_ptr<Asset> asset() { return loadAsset(m_assetName); }
  /// The asset as T (TextAsset, Template, Manifest ...), or nullptr when it is another kind.
  template <class T>
  std::shared_ptr<T> assetAs() {
    return std::dynamic_pointer_cast<T>(asset());
  }

 private:
  std::string m_file;
  AssetKind m_kind;
  std::string m_assetName;
  std::string m_assetPath;
  std::string m_bytes;  // the file as read; the payload is a part of it
  size_t m_payloadAt = 0;
  size_t m_payloadSize = 0;
  std::mutex m_decodeMutex;  // tools may decode from several threads
  bool m_decoded = false;
  std::shared_ptr<Asset> m_asset;
};

/// The bytes of a pack file holding one asset.
std::string encodePack(AssetKind kind, std::string_view assetName, std::string_view assetPath,
                       std::string_view payload);

/// Checks and splits pack bytes. Returns nullptr and fills `error` when they are not a whole, valid pack.
std::shared_ptr<Pack> decodePack(std::string bytes, std::string file, std::string* error = nullptr);

/// Reads and checks a pack file. A missing, unreadable, truncated or corrupt file gives nullptr and `error`.
std::shared_ptr<Pack> readPack(const std::string& file, std::string* error = nullptr);

/// An asynchronous pack read. `op` completes on the main thread; then exactly one of `pack` and `error` is set.
struct PackRead {
  std::string file;
  AsyncOp op = makeAsyncOp();
  std::shared_ptr<Pack> pack;
  std::string error;
};

/// The frame-loop system behind readPackAsync: worker threads read and check packs; frame step 2 hands the finished
/// reads over on the main thread. The application adds it (engine.add<PackReads>()); reads still running when it
/// goes with its engine never complete.
class PackReads final : public System {
 public:
  explicit PackReads(Engine& engine);
  ~PackReads() override;
  PackReads(const PackReads&) = delete;
  PackReads& operator=(const PackReads&) = delete;

  void submit(std::shared_ptr<PackRead> read);
  /// Reads still waiting for their completion (on a worker or for the next frame).
  size_t pending();
  /// Frame step 2: finished reads complete.
  void onTransfers() override;
  /// The worker threads reads run on: one a core, at most four.
  static unsigned threadCount();

 private:
  class Reader;
  std::unique_ptr<Reader> m_reader;
};

/// Starts reading `file` on a worker thread of the current engine's PackReads. Without one the read fails at once
/// (logged).
std::shared_ptr<PackRead> readPackAsync(std::string file);

/// Reads of the current engine still waiting for their completion (on a worker or for the next frame).
size_t pendingPackReads();

}  // namespace host::content

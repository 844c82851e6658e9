#include "host/content/pack.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>
#include <vector>

#include <libdeflate.h>

#include "host/content/asset.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/io/files.h"

namespace host::content {
namespace {

void putU16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}
void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void putU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

uint32_t crc32Of(std::string_view bytes, uint32_t crc) {
  // libdeflate's CRC-32 is zlib's (same polynomial, same continuation from a running value), computed several
  // times faster with the CPU's carry-less multiply where it has one: checking a pack costs little beside reading it.
  return libdeflate_crc32(crc, bytes.data(), bytes.size());
}

namespace {

constexpr size_t kChecksumAt = 8;  // after magic, version and kind

// The checksum of a pack: every byte except the checksum field itself.
uint32_t packChecksum(std::string_view bytes) {
  uint32_t head = crc32Of(bytes.substr(0, kChecksumAt));
  return crc32Of(bytes.substr(kChecksumAt + 4), head);
}

// A bounds-checked reader over the pack bytes.
struct Reader {
  std::string_view bytes;
  size_t at = 0;
  bool ok = true;
  uint64_t take(size_t n) {
    if (!ok || bytes.size() - at < n) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    at += n;
    return v;
  }
  std::string_view span(uint64_t n) {
    if (!ok || bytes.size() - at < n) {
      ok = false;
      return {};
    }
    std::string_view s = bytes.substr(at, static_cast<size_t>(n));
    at += static_cast<size_t>(n);
    return s;
  }
};

struct Parsed {
  AssetKind kind = AssetKind::Binary;
  std::string name, path;
  size_t payloadAt = 0, payloadSize = 0;
};

// Checks the whole file; on success tells where the payload is.
bool parse(std::string_view bytes, Parsed& out, std::string& error) {
  constexpr size_t kMinimum = 4 + 2 + 2 + 4 + 2 + 2 + 8;
  if (bytes.size() < kMinimum) {
    error = "too short to be a pack (" + std::to_string(bytes.size()) + " bytes)";
    return false;
  }
  if (!std::equal(kPackMagic, kPackMagic + 4, bytes.begin())) {
    error = "not a pack file (bad magic)";
    return false;
  }
  Reader r{bytes, 4};
  uint16_t version = static_cast<uint16_t>(r.take(2));
  if (version != kPackFormatVersion) {
    error = "pack format version " + std::to_string(version) + " is not " + std::to_string(kPackFormatVersion);
    return false;
  }
  uint16_t kind = static_cast<uint16_t>(r.take(2));
  uint32_t stored = static_cast<uint32_t>(r.take(4));
  std::string_view name = r.span(r.take(2));
  std::string_view path = r.span(r.take(2));
  uint64_t payloadSize = r.take(8);
  size_t payloadAt = r.at;
  r.span(payloadSize);
  if (!r.ok || r.at != bytes.size()) {
    error = "truncated or padded pack (its lengths do not match its " + std::to_string(bytes.size()) + " bytes)";
    return false;
  }
  if (packChecksum(bytes) != stored) {
    error = "checksum mismatch (the pack is corrupt)";
    return false;
  }
  if (!validKind(kind)) {
    error = "unknown asset kind " + std::to_string(kind);
    return false;
  }
  if (name.empty()) {
    error = "the pack names no asset";
    return false;
  }
  out.kind = static_cast<AssetKind>(kind);
  out.name = std::string(name);
  out.path = std::string(path);
  out.payloadAt = payloadAt;
  out.payloadSize = static_cast<size_t>(payloadSize);
  return true;
}

// ---- the asynchronous reader -----------------------------------------------------------------------------------

// Worker threads read packs off the main thread; the browser build has no threads and reads them in the frame.
#ifdef __EMSCRIPTEN__
constexpr bool kWorkerThreads = false;
#else
constexpr bool kWorkerThreads = true;
#endif

struct Job {
  std::shared_ptr<PackRead> read;
  std::shared_ptr<Pack> pack;
  std::string error;
};

}  // namespace

class PackReads::Reader {
 public:
  explicit Reader(bool headless) : m_headless(headless) {}
  ~Reader() {
    {
      std::lock_guard lock(m_mutex);
      m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads) t.join();
  }

  void submit(std::shared_ptr<PackRead> read) {
    std::lock_guard lock(m_mutex);
    if (m_threads.empty() && kWorkerThreads) {
      const unsigned n = PackReads::threadCount();
      for (unsigned i = 0; i < n; ++i) m_threads.emplace_back([this] { work(); });
    }
    m_queue.push_back(Job{std::move(read), nullptr, {}});
    ++m_pending;
    // A worker between two reads takes the next job without being woken: only a sleeping one needs the call.
    if (m_sleeping > m_queue.size() - 1) m_wake.notify_one();
  }

  size_t pending() {
    std::lock_guard lock(m_mutex);
    return m_pending;
  }

  void deliver() {
    if (!kWorkerThreads) readQueuedHere();
    std::vector<Job> done;
    {
      std::unique_lock lock(m_mutex);
      // Headless runs step a simulated clock as fast as the CPU allows, so how many frames a read takes would
      // depend on the machine's load. There every read asked for in one frame is handed over in the next.
      if (m_headless) m_finished.wait_for(lock, std::chrono::seconds(30), [&] { return m_done.size() == m_pending; });
      done.swap(m_done);
      m_pending -= done.size();
    }
    for (auto& job : done) {
      job.read->pack = std::move(job.pack);
      job.read->error = std::move(job.error);
      job.read->op->complete();
    }
  }

 private:
  // Each worker hands a finished read over and takes the next job in one turn of the lock; the frame waiting for
  // the reads (headless) is woken once, by the read that finishes the last of them.
  void work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
      ++m_sleeping;
      m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
      --m_sleeping;
      if (m_stopping) return;
      while (!m_queue.empty()) {
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        readJob(job);
        lock.lock();
        if (handOver(std::move(job))) m_finished.notify_all();
        if (m_stopping) return;
      }
    }
  }

  // Under the lock: answers whether every read asked for is now done (what a waiting frame waits for).
  bool handOver(Job&& job) {
    m_done.push_back(std::move(job));
    return m_done.size() == m_pending;
  }

  static void readJob(Job& job) {
    // Nothing a file holds may end the worker (and with it the process): a failure is this read's error.
    try {
      job.pack = readPack(job.read->file, &job.error);
    } catch (const std::exception& e) {
      job.pack = nullptr;
      job.error = "cannot read " + job.read->file + ": " + e.what();
    }
  }

  // Without worker threads (the browser build), the reads asked for since the last frame are made here, in frame
  // step 2, and handed over at once.
  void readQueuedHere() {
    std::deque<Job> queued;
    {
      std::lock_guard lock(m_mutex);
      queued.swap(m_queue);
    }
    for (Job& job : queued) {
      readJob(job);
      std::lock_guard lock(m_mutex);
      handOver(std::move(job));
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_finished;  // a worker finished a read
  std::deque<Job> m_queue;
  std::vector<Job> m_done;
  size_t m_pending = 0;
  size_t m_sleeping = 0;  // workers waiting for a job
  bool m_stopping = false;
  std::vector<std::thread> m_threads;
  const bool m_headless;
};

unsigned PackReads::threadCount() { return std::clamp(std::thread::hardware_concurrency(), 1u, 4u); }
PackReads::PackReads(Engine& engine) : m_reader(std::make_unique<Reader>(engine.headless())) {}
PackReads::~PackReads() = default;
void PackReads::submit(std::shared_ptr<PackRead> read) { m_reader->submit(std::move(read)); }
size_t PackReads::pending() { return m_reader->pending(); }
void PackReads::onTransfers() { m_reader->deliver(); }

// ---- Pack ------------------------------------------------------------------------------------------------------

Pack::Pack(std::string file, AssetKind kind, std::string assetName, std::string assetPath, std::string bytes,
           size_t payloadAt, size_t payloadSize)
    : m_file(std::move(file)),
      m_kind(kind),
      m_assetName(std::move(assetName)),
      m_assetPath(std::move(assetPath)),
      m_bytes(std::move(bytes)),
      m_payloadAt(std::min(payloadAt, m_bytes.size())),
      m_payloadSize(std::min(payloadSize, m_bytes.size() - m_payloadAt)) {}

namespace {

/// The packs this thread is decoding, outermost first: a template's includes are decoded while it decodes.
thread_local std::vector<const Pack*> t_decoding;

/// Marks a pack as being decoded on this thread for the time of its decoder.
struct Decoding {
  explicit Decoding(const Pack* p) { t_decoding.push_back(p); }
  ~Decoding() { t_decoding.pop_back(); }
  Decoding(const Decoding&) = delete;
  Decoding& operator=(const Decoding&) = delete;
};

}  // namespace

std::shared_ptr<Asset> Pack::loadAsset(std::string_view name) {
  if (name != m_assetName) return nullptr;
  // A template that includes itself, directly or through others, asks for its own asset while decoding it: refuse
  // (its decoding answers nothing) instead of waiting on the lock this thread holds. A chain of includes deeper
  // than any template's nesting is refused the same way, before it runs the stack out.
  if (std::find(t_decoding.begin(), t_decoding.end(), this) != t_decoding.end()) {
    logError("content: the " + std::string(kindName(m_kind)) + " \"" + m_assetPath + "\" includes itself");
    return nullptr;
  }
  if (t_decoding.size() >= kMaxIncludeDepth) {
    logError("content: the " + std::string(kindName(m_kind)) + " \"" + m_assetPath +
             "\" is included through more than " + std::to_string(kMaxIncludeDepth) + " templates");
    return nullptr;
  }
  std::lock_guard lock(m_decodeMutex);
  if (m_decoded) return m_asset;
  m_decoded = true;
  std::string error;
  if (const AssetDecoder* decoder = findAssetDecoder(m_kind)) {
    Decoding marked(this);
    m_asset = (*decoder)(*this, error);
  } else {
    m_asset = std::make_shared<BinaryAsset>(m_assetName, m_kind, std::string(payload()));
  }
  if (!m_asset)
    logError("content: the " + std::string(kindName(m_kind)) + " \"" + m_assetPath + "\" in " +
             (m_file.empty() ? std::string("a pack") : m_file) + " does not load: " + error);
  return m_asset;
}

std::string encodePack(AssetKind kind, std::string_view assetName, std::string_view assetPath,
                       std::string_view payload) {
  std::string out;
  out.reserve(payload.size() + assetName.size() + assetPath.size() + 32);
  out.append(kPackMagic, 4);
  putU16(out, kPackFormatVersion);
  putU16(out, static_cast<uint16_t>(kind));
  putU32(out, 0);  // the checksum, filled in below
  putU16(out, static_cast<uint16_t>(assetName.size()));
  out.append(assetName);
  putU16(out, static_cast<uint16_t>(assetPath.size()));
  out.append(assetPath);
  putU64(out, payload.size());
  out.append(payload);
  uint32_t crc = packChecksum(out);
  for (int i = 0; i < 4; ++i) out[kChecksumAt + i] = static_cast<char>((crc >> (8 * i)) & 0xff);
  return out;
}

std::shared_ptr<Pack> decodePack(std::string bytes, std::string file, std::string* error) {
  Parsed p;
  std::string why;
  if (!parse(bytes, p, why)) {
    if (error) *error = why;
    return nullptr;
  }
  return std::make_shared<Pack>(std::move(file), p.kind, std::move(p.name), std::move(p.path), std::move(bytes),
                                p.payloadAt, p.payloadSize);
}

std::shared_ptr<Pack> readPack(const std::string& file, std::string* error) {
  std::string why;
  std::optional<std::string> bytes = io::readFile(file, &why, kMaxPackBytes);
  if (!bytes) {
    if (error) *error = why.empty() ? "cannot read " + file : why;
    return nullptr;
  }
  return decodePack(std::move(*bytes), file, error);
}

std::shared_ptr<PackRead> readPackAsync(std::string file) {
  auto read = std::make_shared<PackRead>();
  read->file = std::move(file);
  if (PackReads* reads = findSystem<PackReads>()) {
    reads->submit(read);
  } else {
    read->error = "no pack reader runs (the application adds host::content::PackReads to the engine)";
    logError("content: " + read->file + " cannot be read asynchronously: " + read->error);
    read->op->complete();
  }
  return read;
}

size_t pendingPackReads() {
  PackReads* reads = findSystem<PackReads>();
  return reads ? reads->pending() : 0;
}

}  // namespace host::content

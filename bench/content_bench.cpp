// Content: instantiating a 500-node template against building the same tree by hand, and reading 100 packs of 48 KiB
// against plain whole-file reads of the same files, each side on the same number of threads: one (readPack against
// io::readFile), and the pack workers' count (readPackAsync through the engine's frames against as many plain
// threads reading the same files).
//
// Cold reads: before each timed pass the files' pages are dropped from the page cache (posix_fadvise DONTNEED after
// the data is on disk) and mincore() is asked whether any stayed; the line printed says "cold (dropped from the page
// cache)" only when none did, else "warm" (on a file system that keeps files in memory, e.g. tmpfs, nothing can be
// dropped). Warm reads (the files in the page cache) are printed beside them: they show what the checksum costs.
// Goal: pack reads at most 1.3 times the plain reads, on each thread count.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "host/content/pack.h"
#include "host/content/schema.h"
#include "host/content/template.h"
#include "host/core/engine.h"
#include "host/io/files.h"

namespace {
using namespace host;
using namespace host::content;

struct Block : Component {
  Vec3 size{1};
  float mass = 1;
  Weak<Node> next;
};

// Names "b0", "b1" ... (appended: GCC 12 misreads a chained operator+ of a literal and a temporary as an overlap).
std::string blockName(int i) {
  std::string s("b");
  s += std::to_string(i);
  return s;
}

void registerBlock() {
  schemas()
      .add<Block>("BenchBlock")
      .field("size", &Block::size)
      .field("mass", &Block::mass)
      .field("next", &Block::next);
}

// 500 nodes: a root with 499 children, each with a block whose reference points at its neighbour.
std::shared_ptr<Template> bigTemplate() {
  std::string json = R"({"children": [)";
  for (int i = 0; i < 499; ++i) {
    if (i) json += ",";
    json += R"({"name": ")";
    json += blockName(i);
    json += R"(", "position": [)";
    json += std::to_string(i);
    json += R"(, 0, 0], "components": [{"type": "BenchBlock", "size": [1, 0.5, 0.5], "mass": 2, "next": ")";
    json += blockName((i + 1) % 499);
    json += R"("}]})";
  }
  json += "]}";
  std::string error;
  auto t = Template::fromSource(json, "Bench/Big", AssetKind::Template, error);
  if (!t) std::fprintf(stderr, "%s\n", error.c_str());
  return t;
}

Node* byHand(Engine& e) {
  Node* root = e.createNode("Big");
  std::vector<Block*> blocks;
  for (int i = 0; i < 499; ++i) {
    Node* n = root->createChild(blockName(i));
    n->setLocalPosition(Vec3(static_cast<float>(i), 0, 0));
    auto* b = n->addComponent<Block>();
    b->size = Vec3(1, 0.5f, 0.5f);
    b->mass = 2;
    blocks.push_back(b);
  }
  for (int i = 0; i < 499; ++i) blocks[i]->next = Weak<Node>(root->child((i + 1) % 499));
  return root;
}

double secondsFor(const std::function<void()>& fn, int reps) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / reps;
}

struct PackFolder {
  PackFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "inkway-bench-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    std::string payload(48 * 1024, '\0');
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>((i * 2654435761u) >> 13);
    for (int i = 0; i < 100; ++i) {
      std::string name("p");
      name += std::to_string(i);
      std::string file = dir + "/" + name + ".ab";
      io::writeFile(file, encodePack(AssetKind::Audio, name, "Sound/" + name, payload));
      files.push_back(file);
    }
  }
  ~PackFolder() { std::filesystem::remove_all(dir); }
  std::string dir;
  std::vector<std::string> files;
};

void plainReads(const PackFolder& f) {
  for (auto& file : f.files) benchmark::DoNotOptimize(io::readFile(file));
}
void packReads(const PackFolder& f) {
  for (auto& file : f.files) benchmark::DoNotOptimize(readPack(file));
}
// Plain reads of the same files on as many threads as the pack workers, each taking the next file. The threads are
// started once, as the pack workers are, so a pass pays for the reads and the hand-over, not for thread start-up.
class PlainReaders {
 public:
  explicit PlainReaders(const PackFolder& f) : m_files(f.files) {
    for (unsigned t = 0; t < PackReads::threadCount(); ++t) m_threads.emplace_back([this] { work(); });
  }
  ~PlainReaders() {
    {
      std::lock_guard lock(m_mutex);
      m_quit = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads) t.join();
  }
  void readAll() {
    std::unique_lock lock(m_mutex);
    m_next = 0;
    m_done = 0;
    ++m_pass;
    m_wake.notify_all();
    m_finished.wait(lock, [this] { return m_done == m_files.size(); });
  }

 private:
  void work() {
    uint64_t seen = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_wake.wait(lock, [&] { return m_quit || m_pass != seen; });
      if (m_quit) return;
      seen = m_pass;
      while (m_next < m_files.size()) {
        const size_t i = m_next++;
        lock.unlock();
        benchmark::DoNotOptimize(io::readFile(m_files[i]));
        lock.lock();
        if (++m_done == m_files.size()) m_finished.notify_one();
      }
    }
  }
  const std::vector<std::string>& m_files;
  std::vector<std::thread> m_threads;
  std::mutex m_mutex;
  std::condition_variable m_wake, m_finished;
  uint64_t m_pass = 0;
  size_t m_next = 0, m_done = 0;
  bool m_quit = false;
};
void asyncPackReads(const PackFolder& f, Engine& e) {
  std::vector<std::shared_ptr<PackRead>> reads;
  for (auto& file : f.files) reads.push_back(readPackAsync(file));
  while (pendingPackReads() > 0) {
    e.runFrame();
    std::this_thread::yield();
  }
  for (auto& r : reads)
    if (!r->pack) std::abort();
}

// Drops the files' pages from the page cache; answers whether none of them stayed resident.
bool dropFromPageCache(const PackFolder& f) {
  bool allGone = true;
  for (auto& file : f.files) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return false;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
      void* map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
      if (map != MAP_FAILED) {
        const long page = ::sysconf(_SC_PAGESIZE);
        std::vector<unsigned char> resident((size_t(st.st_size) + size_t(page) - 1) / size_t(page));
        if (::mincore(map, size_t(st.st_size), resident.data()) == 0)
          for (unsigned char r : resident) allGone = allGone && !(r & 1);
        else
          allGone = false;
        ::munmap(map, size_t(st.st_size));
      } else {
        allGone = false;
      }
    }
    ::close(fd);
  }
  return allGone;
}

void BM_InstantiateTemplate500(benchmark::State& state) {
  Engine e;
  registerBlock();
  auto t = bigTemplate();
  for (auto _ : state) e.destroyImmediate(t->instantiate());
  state.counters["ns_per_node"] = benchmark::Counter(static_cast<double>(state.iterations()) * 500,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InstantiateTemplate500)->Unit(benchmark::kMicrosecond);

void BM_BuildByHand500(benchmark::State& state) {
  Engine e;
  for (auto _ : state) e.destroyImmediate(byHand(e));
}
BENCHMARK(BM_BuildByHand500)->Unit(benchmark::kMicrosecond);

void BM_PlainReads100(benchmark::State& state) {
  PackFolder f;
  for (auto _ : state) plainReads(f);
}
BENCHMARK(BM_PlainReads100)->Unit(benchmark::kMicrosecond);

void BM_PackReads100(benchmark::State& state) {
  PackFolder f;
  for (auto _ : state) packReads(f);
}
BENCHMARK(BM_PackReads100)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Ratios measured in this run: best of five interleaved rounds each.
  Engine e;
  e.add<PackReads>();
  registerBlock();
  auto t = bigTemplate();
  PackFolder f;
  double tmpl = 1e9, hand = 1e9;
  for (int round = 0; round < 5; ++round) {
    tmpl = std::min(tmpl, secondsFor([&] { e.destroyImmediate(t->instantiate()); }, 20));
    hand = std::min(hand, secondsFor([&] { e.destroyImmediate(byHand(e)); }, 20));
  }
  std::printf("instantiate 500-node template: %.1f us (%.0f ns per node), by hand %.1f us, ratio %.2f\n", tmpl * 1e6,
              tmpl * 1e9 / 500, hand * 1e6, tmpl / hand);

  // Pack reads: the four kinds interleaved, each pass timed alone; medians of nine rounds, cold and warm.
  enum { kPlain, kPack, kPlainThreads, kPackThreads, kKinds };
  PlainReaders readers(f);
  const std::function<void()> kinds[kKinds] = {[&] { plainReads(f); }, [&] { packReads(f); },
                                               [&] { readers.readAll(); }, [&] { asyncPackReads(f, e); }};
  std::vector<double> cold[kKinds], warm[kKinds];
  bool allCold = true;
  for (int round = 0; round < 9; ++round)
    for (int k = 0; k < kKinds; ++k) {
      allCold = dropFromPageCache(f) && allCold;
      cold[k].push_back(secondsFor(kinds[k], 1));
      warm[k].push_back(secondsFor(kinds[k], 3));
    }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const unsigned threads = PackReads::threadCount();
  for (int temperature = 0; temperature < 2; ++temperature) {
    auto& m = temperature == 0 ? cold : warm;
    const char* what = temperature == 1 ? "warm (in the page cache)"
                       : allCold        ? "cold (dropped from the page cache)"
                                        : "warm (the page cache could not be dropped here)";
    const double plain = median(m[kPlain]), pack = median(m[kPack]);
    const double plainT = median(m[kPlainThreads]), packT = median(m[kPackThreads]);
    std::printf(
        "100 packs of 48 KiB, %s: 1 thread: plain %.2f ms, pack %.2f ms, ratio %.2f; %u threads: plain %.2f ms, "
        "pack workers with frames %.2f ms, ratio %.2f (goal <= 1.3)\n",
        what, plain * 1e3, pack * 1e3, pack / plain, threads, plainT * 1e3, packT * 1e3, packT / plainT);
  }
  benchmark::Shutdown();
  return 0;
}

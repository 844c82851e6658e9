// Content: instantiating a 500-node template against building the same tree by hand, and reading 100 packs cold
// (synchronously and through the worker threads) against plain whole-file reads of the same files.
// Prints the cost per node and the ratios (goal for packs: at most 2x the plain reads).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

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
  double tmpl = 1e9, hand = 1e9, plain = 1e9, sync = 1e9, async = 1e9;
  for (int round = 0; round < 5; ++round) {
    tmpl = std::min(tmpl, secondsFor([&] { e.destroyImmediate(t->instantiate()); }, 20));
    hand = std::min(hand, secondsFor([&] { e.destroyImmediate(byHand(e)); }, 20));
    plain = std::min(plain, secondsFor([&] { plainReads(f); }, 5));
    sync = std::min(sync, secondsFor([&] { packReads(f); }, 5));
    async = std::min(async, secondsFor([&] { asyncPackReads(f, e); }, 5));
  }
  std::printf("instantiate 500-node template: %.1f us (%.0f ns per node), by hand %.1f us, ratio %.2f\n", tmpl * 1e6,
              tmpl * 1e9 / 500, hand * 1e6, tmpl / hand);
  std::printf(
      "100 packs of 48 KiB cold: plain reads %.2f ms, pack reads %.2f ms (ratio %.2f), worker reads with "
      "frames %.2f ms (ratio %.2f); goal <= 2\n",
      plain * 1e3, sync * 1e3, sync / plain, async * 1e3, async / plain);
  benchmark::Shutdown();
  return 0;
}

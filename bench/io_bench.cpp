// Host I/O costs against plain baselines measured in the same run:
//   downloads: 200 files of 256 KiB from a loopback HTTP server, 10 at once, through host::io::HttpClient and
//              through libcurl's multi interface used directly, the same way (goal: ratio at most 1.10);
//   saves:     PlayerDataMgr::Save() (atomic replace) against a bare write-and-fsync of the same bytes.
// Each ratio is the best of several interleaved rounds, so both sides see the same machine load.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>

#include "game/core/SerializationHelper.h"
#include "game/flow/PlayerDataMgr.h"
#include "host/io/data_dir.h"
#include "host/io/http.h"
#include "tests/support/local_http_server.h"

namespace {

constexpr int kFiles = 200;
constexpr size_t kFileSize = 256 * 1024;
constexpr int kAtOnce = 10;

inkway_test::LocalHttpServer& server() {
  static inkway_test::LocalHttpServer* s = [] {
    auto* srv = new inkway_test::LocalHttpServer(32);
    static const std::string body = [] {
      std::string b(kFileSize, '\0');
      for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>((i * 131) ^ (i >> 7));
      return b;
    }();
    srv->server.Get(R"(/pack/(\d+)\.ab)", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, "application/octet-stream");
    });
    srv->start();
    return srv;
  }();
  return *s;
}

std::vector<std::string> urls() {
  std::vector<std::string> u;
  for (int i = 0; i < kFiles; ++i) u.push_back(server().url("/pack/" + std::to_string(i) + ".ab"));
  return u;
}

double seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Our client, 10 transfers at once: each completion starts the next download.
double downloadWithClient() {
  const auto t0 = std::chrono::steady_clock::now();
  host::io::HttpClient client;
  std::deque<std::string> queue;
  for (auto& u : urls()) queue.push_back(u);
  size_t bytes = 0;
  int failures = 0;
  std::function<void()> next = [&] {
    if (queue.empty()) return;
    std::string url = queue.front();
    queue.pop_front();
    client.get(url, {}, [&](const host::io::HttpResult& r) {
      if (!r.ok()) ++failures;
      bytes += r.body.size();
      next();
    });
  };
  for (int i = 0; i < kAtOnce; ++i) next();
  while (client.running() > 0) {
    client.waitForActivity(100);
    client.update();
  }
  const double t = seconds(t0);
  if (failures || bytes != kFiles * kFileSize) std::fprintf(stderr, "client download incomplete: %zu bytes\n", bytes);
  return t;
}

// The baseline: libcurl itself in this process, doing what the client does: one multi handle, 10 transfers at once
// (each completion starts the next), every body kept in memory. What is left between the two is the client.
size_t keepBody(char* data, size_t size, size_t n, void* into) {
  static_cast<std::string*>(into)->append(data, size * n);
  return size * n;
}
double downloadWithCurl() {
  const auto t0 = std::chrono::steady_clock::now();
  CURLM* multi = curl_multi_init();
  std::deque<std::string> queue;
  for (auto& u : urls()) queue.push_back(u);
  std::vector<std::string> bodies;
  bodies.reserve(kFiles);
  size_t bytes = 0;
  int failures = 0;
  auto next = [&] {
    if (queue.empty()) return;
    CURL* easy = curl_easy_init();
    bodies.emplace_back();
    curl_easy_setopt(easy, CURLOPT_URL, queue.front().c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &keepBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bodies.back());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    queue.pop_front();
    curl_multi_add_handle(multi, easy);
  };
  for (int i = 0; i < kAtOnce; ++i) next();
  for (bool more = true; more;) {
    int running = 0;
    curl_multi_perform(multi, &running);
    bool started = false;
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      long status = 0;
      curl_easy_getinfo(m->easy_handle, CURLINFO_RESPONSE_CODE, &status);
      if (m->data.result != CURLE_OK || status != 200) ++failures;
      curl_multi_remove_handle(multi, m->easy_handle);
      curl_easy_cleanup(m->easy_handle);
      started = started || !queue.empty();
      next();
    }
    // A transfer just added starts on the next perform; otherwise wait for the sockets.
    if (!started && running > 0) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    more = started || running > 0;
  }
  curl_multi_cleanup(multi);
  for (const std::string& b : bodies) bytes += b.size();
  const double t = seconds(t0);
  if (failures || bytes != kFiles * kFileSize) std::fprintf(stderr, "libcurl download incomplete: %zu bytes\n", bytes);
  return t;
}

std::string benchDir() {
  static std::string dir = [] {
    std::string d = (std::filesystem::temp_directory_path() / "inkway_io_bench").string();
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

PlayerDataMgr& playerMgr() {
  static bool ready = [] {
    host::io::setDataDir(benchDir());
    PlayerDataMgr::Instance()->Init();
    PlayerDataMgr::Instance()->playerData->_uuid = std::string(40, 'a');
    return true;
  }();
  (void)ready;
  return *PlayerDataMgr::Instance();
}

double saveWithMgr(int reps) {
  PlayerDataMgr& mgr = playerMgr();
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) {
    mgr.playerData->gold = i;
    mgr.Save();
  }
  return seconds(t0) / reps;
}

double saveBare(int reps) {
  PlayerDataMgr& mgr = playerMgr();
  const std::string path = benchDir() + "/bare.json";
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) {
    mgr.playerData->gold = i;
    const std::string bytes = SerializationHelper::ToJson(*mgr.playerData);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    ::fsync(fd);
    ::close(fd);
  }
  return seconds(t0) / reps;
}

void BM_DownloadClient(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(downloadWithClient());
}
void BM_DownloadLibcurl(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(downloadWithCurl());
}
void BM_SaveAtomic(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(saveWithMgr(1));
}
void BM_SaveBareFsync(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(saveBare(1));
}
BENCHMARK(BM_DownloadClient)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DownloadLibcurl)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveAtomic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveBareFsync)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();

  double client = 1e9, curl = 1e9, atomicSave = 1e9, bare = 1e9;
  for (int round = 0; round < 7; ++round) {
    client = std::min(client, downloadWithClient());
    curl = std::min(curl, downloadWithCurl());
    atomicSave = std::min(atomicSave, saveWithMgr(50));
    bare = std::min(bare, saveBare(50));
  }
  std::printf(
      "download 200 x 256 KiB, 10 at once: client %.1f ms, libcurl multi %.1f ms, ratio %.2f (goal <= 1.10)\n",
      client * 1e3, curl * 1e3, client / curl);
  std::printf("save the player's record: Save() %.1f us, bare write+fsync %.1f us, ratio %.2f\n", atomicSave * 1e6,
              bare * 1e6, atomicSave / bare);
  server().stop();
  std::filesystem::remove_all(benchDir());
  benchmark::Shutdown();
  return 0;
}

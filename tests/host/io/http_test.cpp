#include "host/io/http.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "host/core/engine.h"
#include "tests/support/local_http_server.h"
#include "tests/support/wait.h"

using namespace host;
using namespace host::io;
using inkway_test::LocalHttpServer;
using inkway_test::ResettingServer;

namespace {

std::string patternBytes(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 2463534242u;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    s[i] = static_cast<char>(x & 0xff);
  }
  return s;
}

// A loopback port that nobody listens on: bound once to find it, then closed.
int unusedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// Runs frames until `done` holds, sleeping on the client's sockets between frames. Bounded by wall-clock time, so a
// transfer that never ends fails the test instead of hanging it.
template <class Pred>
bool runFramesUntil(Engine& engine, HttpClient& client, Pred done) {
  return inkway_test::runUntil(
      [&] {
        engine.runFrame();
        if (!done()) client.waitForActivity(5);
      },
      done);
}

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.server.Get("/text", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("你好, inkway", "text/plain; charset=utf-8");
    });
    server.server.Get("/binary", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(megabyte, "application/octet-stream");
    });
    server.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    server.server.Get("/error", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("boom", "text/plain");
    });
    server.server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
    // Bytes that never end, with no length announced: only the client's limit stops them.
    server.server.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
        const std::string chunk(65536, 'x');
        return !server.stopping && sink.write(chunk.data(), chunk.size());
      });
    });
    server.server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      server.stall(10);
      res.set_content("late", "text/plain");
    });
    server.server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Content-Type") + "|" + req.get_header_value("X-Game") + "|" + req.body,
                      "text/plain");
    });
    // Answers only once `gateSize` requests are waiting at the same time, so it proves they run at once.
    server.server.Get(R"(/gate/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(gateMutex);
      ++gateArrived;
      gateCv.notify_all();
      if (!gateCv.wait_for(lock, std::chrono::seconds(10), [this] { return gateArrived >= gateSize; })) {
        res.status = 503;
        return;
      }
      res.set_content("item " + req.matches[1].str(), "text/plain");
    });
    server.start();
  }

  std::string megabyte = patternBytes(1 << 20);
  // Stops the server first: its handlers use members that are destroyed before it.
  ~HttpTest() override { server.stop(); }

  LocalHttpServer server;
  std::mutex gateMutex;
  std::condition_variable gateCv;
  int gateArrived = 0;
  int gateSize = 50;
  Engine engine;
  HttpClient& client = engine.add<HttpClient>();
};

}  // namespace

TEST_F(HttpTest, GetDeliversTheAnswerToACallbackInTheFrameLoop) {
  HttpResult seen;
  int64_t frameOfCallback = -1;
  HttpRef req = client.get(server.url("/text"), {}, [&](const HttpResult& r) {
    seen = r;
    frameOfCallback = engine.time().frameCount;
  });
  EXPECT_FALSE(req->done());
  ASSERT_TRUE(runFramesUntil(engine, client, [&] { return req->done(); }));
  EXPECT_TRUE(seen.ok());
  EXPECT_EQ(seen.status, 200);
  EXPECT_EQ(seen.text(), "你好, inkway");
  EXPECT_EQ(frameOfCallback, engine.time().frameCount);
  EXPECT_EQ(client.running(), 0u);
}

TEST_F(HttpTest, StatusesAndRedirectsAreAnswersWithTheirBodies) {
  struct Case {
    const char* path;
    long status;
    const char* body;
  };
  const Case cases[] = {
      {"/text", 200, "你好, inkway"},
      {"/missing", 404, "not here"},
      {"/error", 500, "boom"},
      {"/redirect", 200, "你好, inkway"},
  };
  std::vector<HttpRef> reqs;
  for (const Case& c : cases) reqs.push_back(client.get(server.url(c.path)));
  ASSERT_TRUE(runFramesUntil(engine, client, [&] { return client.running() == 0; }));
  for (size_t i = 0; i < reqs.size(); ++i) {
    SCOPED_TRACE(cases[i].path);
    const HttpResult& r = reqs[i]->result();
    EXPECT_EQ(r.outcome, HttpOutcome::Response);
    EXPECT_FALSE(r.isNetworkError());
    EXPECT_EQ(r.status, cases[i].status);
    EXPECT_EQ(r.describe(), "HTTP status " + std::to_string(cases[i].status));
    EXPECT_EQ(r.text(), cases[i].body);
  }
}

TEST_F(HttpTest, OneMegabyteBinaryBodyArrivesByteExact) {
  HttpRef req = client.get(server.url("/binary"));
  ASSERT_TRUE(runFramesUntil(engine, client, [&] { return req->done(); }));
  ASSERT_TRUE(req->result().ok());
  EXPECT_EQ(req->result().body.size(), megabyte.size());
  EXPECT_TRUE(req->result().body == megabyte);
  EXPECT_EQ(req->bytesExpected(), static_cast<int64_t>(megabyte.size()));
  EXPECT_EQ(req->bytesReceived(), megabyte.size());
}

TEST_F(HttpTest, AnAnswerPastItsLimitIsANetworkErrorAndIsNotKept) {
  const std::string dir = testing::TempDir() + "/inkway_http_limit_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/big.ab", std::ios::binary) << patternBytes(5000);
  struct Case {
    const char* what;
    std::string url;
    uint64_t limit;
    bool ok;
  } cases[] = {
      {"a length announced past the limit", server.url("/binary"), 1000, false},
      {"an endless body of no announced length", server.url("/endless"), 300000, false},
      {"a local file past the limit", "file://" + dir + "/big.ab", 4999, false},
      {"a body exactly at the limit", server.url("/binary"), uint64_t(1) << 20, true},
      {"a redirect not followed is the 3xx answer", server.url("/redirect"), 1000, true},
  };
  std::vector<HttpRef> reqs;
  for (const Case& c : cases) {
    HttpRequest r;
    r.url = c.url;
    r.maxBodyBytes = c.limit;
    r.followRedirects = std::string(c.what).find("redirect") == std::string::npos;
    reqs.push_back(client.send(std::move(r)));
  }
  ASSERT_TRUE(runFramesUntil(engine, client, [&] { return client.running() == 0; }));
  for (size_t i = 0; i < reqs.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const HttpResult& r = reqs[i]->result();
    if (cases[i].ok) {
      EXPECT_EQ(r.outcome, HttpOutcome::Response);
      continue;
    }
    EXPECT_TRUE(r.isNetworkError()) << r.describe();
    EXPECT_EQ(r.error, "the answer is larger than " + std::to_string(cases[i].limit) + " bytes");
    EXPECT_TRUE(r.body.empty());
  }
  EXPECT_EQ(reqs[4]->result().status, 302);
  std::filesystem::remove_all(dir);
}

TEST_F(HttpTest, ResetsTimeoutsAndRefusalsAreNetworkErrors) {
  ResettingServer resetting(100000, 2000);
  const std::string refusedUrl = "http://127.0.0.1:" + std::to_string(unusedPort()) + "/x";
  HttpRequest stall;
  stall.url = server.url("/stall");
  stall.timeoutSeconds = 0.2;

  struct Case {
    const char* name;
    HttpRef req;
  };
  Case cases[] = {
      {"reset mid-body", client.get(resetting.url("/pack.ab"))},
      {"stall past the time-out", client.send(stall)},
      {"connection refused", client.get(refusedUrl)},
  };
  ASSERT_TRUE(runFramesUntil(engine, client, [&] { return client.running() == 0; }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpResult& r = c.req->result();
    EXPECT_TRUE(r.isNetworkError());
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(r.describe(), "network error: " + r.error);
  }
  EXPECT_NE(cases[1].req->result().error.find("imed out"), std::string::npos) << cases[1].req->result().error;
}

// Object storage that accepts and never answers: a GET or a POST that sets no time-out of its own ends with a
// network error after the client's time-out, instead of waiting for ever.
TEST_F(HttpTest, AServerThatNeverAnswersTimesOutByTheClientsSetting) {
  inkway_test::SilentServer silent;
  client.setTimeouts({.getSeconds = 1, .postSeconds = 1});
  HttpRef get = client.get(silent.url("/version.txt"));
  HttpRef post = client.post(silent.url("/log"), "{}", {{"Content-Type", "application/json"}});
  ASSERT_TRUE(runFramesUntil(engine, client, [&] { return client.running() == 0; }));
  for (const HttpRef& r : {get, post}) {
    EXPECT_TRUE(r->result().isNetworkError()) << r->request().method << ": " << r->result().describe();
    // Silent for the setting, not refused: a server that could not listen would also give a network error.
    EXPECT_NE(r->result().error.find("too slow"), std::string::npos) << r->result().error;
  }
}

// The client reads plain local files itself (libcurl is not needed for the content tree beside the game) and
// answers as libcurl does; other forms still go through libcurl.
TEST_F(HttpTest, FileUrlsAreAnsweredLikeGets) {
  const std::string dir = testing::TempDir() + "/inkway_http_file_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir + "/a folder");
  const std::string bytes = patternBytes(70000);
  std::ofstream(dir + "/version.txt", std::ios::binary) << bytes;
  std::ofstream(dir + "/a folder/pack 1.ab", std::ios::binary) << "pack";
  std::ofstream(dir + "/empty.txt");
  struct Case {
    const char* what;
    std::string url;
    int status;
    std::string body;
  } cases[] = {
      {"a file", "file://" + dir + "/version.txt", 200, bytes},
      {"no such file", "file://" + dir + "/nothing.txt", 404, ""},
      {"below a file, not a folder", "file://" + dir + "/version.txt/more", 404, ""},
      {"escaped spaces", "file://" + dir + "/a%20folder/pack%201.ab", 200, "pack"},
      {"the local host named", "file://localhost" + dir + "/version.txt", 200, bytes},
      {"an empty file", "file://" + dir + "/empty.txt", 200, ""},
  };
  std::vector<HttpRef> reqs;
  for (const Case& c : cases) reqs.push_back(client.get(c.url));
  EXPECT_FALSE(reqs[0]->done());  // answered in an update, never inside get()
  ASSERT_TRUE(runFramesUntil(engine, client, [&] { return client.running() == 0; }));
  for (size_t i = 0; i < reqs.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const HttpResult& r = reqs[i]->result();
    EXPECT_EQ(r.outcome, HttpOutcome::Response) << r.describe();
    EXPECT_EQ(r.status, cases[i].status);
    EXPECT_TRUE(r.body == cases[i].body) << r.body.size() << " bytes";
  }
  EXPECT_EQ(reqs[1]->result().describe(), "HTTP status 404");

  // Cancelled before the update that would read it: no answer, no callback.
  bool called = false;
  HttpRef cancelled = client.get("file://" + dir + "/version.txt", {}, [&](const HttpResult&) { called = true; });
  cancelled->cancel();
  ASSERT_TRUE(runFramesUntil(engine, client, [&] { return client.running() == 0; }));
  EXPECT_EQ(cancelled->result().outcome, HttpOutcome::Cancelled);
  EXPECT_FALSE(called);
  std::filesystem::remove_all(dir);
}

TEST_F(HttpTest, PostSendsItsBodyAndHeaders) {
  const std::string body = R"({"action":"9006","groupName":"9","num":"1","commonData":""})";
  HttpRef req = client.post(server.url("/echo"), body, {{"Content-Type", "application/json"}, {"X-Game", "inkway"}}, 5);
  ASSERT_TRUE(runFramesUntil(engine, client, [&] { return req->done(); }));
  ASSERT_TRUE(req->result().ok());
  EXPECT_EQ(req->result().text(), "application/json|inkway|" + body);
}

TEST_F(HttpTest, FiftyTransfersRunAtOnce) {
  std::vector<HttpRef> reqs;
  for (int i = 0; i < gateSize; ++i) reqs.push_back(client.get(server.url("/gate/" + std::to_string(i))));
  ASSERT_TRUE(runFramesUntil(engine, client, [&] { return client.running() == 0; }));
  for (int i = 0; i < gateSize; ++i) {
    EXPECT_EQ(reqs[i]->result().status, 200) << i;
    EXPECT_EQ(reqs[i]->result().text(), "item " + std::to_string(i));
  }
}

namespace {
struct Downloader : Component {
  std::string url;
  HttpResult result;
  bool finished = false;
  Routine fetch() {
    HttpRef req = http().get(url, this);
    co_await req;
    result = req->result();
    finished = true;
  }
  void start() override { startRoutine(fetch()); }
};
}  // namespace

TEST_F(HttpTest, RoutineAwaitsARequestOfTheGameClient) {
  const std::string path = testing::TempDir() + "/inkway_http_routine_" + std::to_string(::getpid()) + ".txt";
  std::ofstream(path) << "1.0.3";
  auto* d = engine.createNode("Loader")->addComponent<Downloader>();
  d->url = "file://" + path;
  ASSERT_TRUE(runFramesUntil(engine, http(), [&] { return d->finished; }));
  EXPECT_TRUE(d->result.ok());
  EXPECT_EQ(d->result.text(), "1.0.3");
  std::filesystem::remove(path);
}

TEST_F(HttpTest, TransferWhoseOwnerHasGoneIsCancelled) {
  Node* page = engine.createNode("PageLoading");
  auto token = std::make_shared<int>(0);
  bool called = false;
  auto onDone = [&](const HttpResult&) { called = true; };
  HttpRef ofNode = client.get(server.url("/stall"), page, onDone);
  HttpRef ofToken = client.get(server.url("/stall"), token, onDone);
  HttpRef unowned = client.get(server.url("/text"));
  engine.runFrame();
  page->destroy();
  token.reset();
  ASSERT_TRUE(runFramesUntil(engine, client, [&] { return client.running() == 0; }));
  EXPECT_EQ(ofNode->result().outcome, HttpOutcome::Cancelled);
  EXPECT_EQ(ofToken->result().outcome, HttpOutcome::Cancelled);
  EXPECT_TRUE(ofNode->op()->done());
  EXPECT_FALSE(called);
  EXPECT_TRUE(unowned->result().ok());
}

TEST_F(HttpTest, TransfersEndWhenTheEngineGoesAway) {
  bool called = false;
  HttpRef req;
  {
    Engine inner;
    HttpClient& owned = inner.add<HttpClient>();
    req = owned.get(server.url("/stall"), {}, [&](const HttpResult&) { called = true; });
    inner.runFrame();
  }
  EXPECT_EQ(req->result().outcome, HttpOutcome::Cancelled);
  EXPECT_FALSE(called);
}

namespace {
// Writes a self-signed certificate for 127.0.0.1 and its key as PEM files.
void writeSelfSignedCertificate(const std::string& certFile, const std::string& keyFile) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509_sign(cert, key, EVP_sha256());
  FILE* f = std::fopen(certFile.c_str(), "w");
  PEM_write_X509(f, cert);
  std::fclose(f);
  f = std::fopen(keyFile.c_str(), "w");
  PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
  X509_free(cert);
  EVP_PKEY_free(key);
}
}  // namespace

TEST(HttpsTest, ServerWithAnUntrustedCertificateIsRefused) {
  const std::string dir = testing::TempDir() + "/inkway_https_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  writeSelfSignedCertificate(dir + "/inkway_cert.pem", dir + "/inkway_key.pem");
  LocalHttpServer tls(dir + "/inkway_cert.pem", dir + "/inkway_key.pem");
  bool served = false;
  tls.server.Get("/tqnzr/login", [&](const httplib::Request&, httplib::Response& res) {
    served = true;
    res.set_content("{}", "application/json");
  });
  tls.start();
  Engine engine;
  HttpClient& client = engine.add<HttpClient>();
  HttpRef req = client.post(tls.url("/tqnzr/login"), "{}", {{"Content-Type", "application/json"}}, 5);
  ASSERT_TRUE(runFramesUntil(engine, client, [&] { return req->done(); }));
  EXPECT_TRUE(req->result().isNetworkError());
  EXPECT_NE(req->result().error.find("certificate"), std::string::npos) << req->result().error;
  EXPECT_FALSE(served);
  std::filesystem::remove_all(dir);
}

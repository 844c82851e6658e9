#pragma once
// The HTTP client: libcurl's multi interface on a desktop, the Fetch API in the browser (fetch_http.cpp), advanced
// once per frame in frame step 2 (System::onTransfers), so the main thread never blocks on the network.
//
//   // in a routine
//   host::io::HttpRef req = host::io::http().get(url, this);   // `this`: the owning component
//   co_await req;
//   if (req->result().ok()) use(req->result().body);
//   else host::logError("下载失败:" + req->result().describe());
//
//   // with a callback (runs in frame step 2 of the frame the transfer ends)
//   host::io::http().post(url, body, {{"Content-Type", "application/json"}}, 5.0, owner,
//                         [](const host::io::HttpResult& r) { ... });
//
// Results: a transfer ends with an HTTP answer (any status, 404 and 500 included, with its body) or with a network
// error (no connection, reset, time-out, bad certificate ...) carrying libcurl's error text. describe() gives
// "HTTP status N" or "network error: <text>".
// URLs: http://, https:// (certificates and host names checked against the system's CA store) and file://. A
// file:// URL is answered like an HTTP GET: status 200 with the file's bytes, or status 404 when there is no
// readable file. Redirects are followed (up to 10, to http:// and https:// only) unless the request says not to.
// Bodies: every transfer has a limit on the body it keeps (HttpRequest::maxBodyBytes); an answer that announces more
// or sends more ends as a network error ("the answer is larger than N bytes") as soon as it passes, never kept.
// Owners: a transfer started with an owner (a component, a node, or a token held by a std::shared_ptr) is cancelled
// as soon as the owner has gone away: its callback is not called, and an awaiting routine is woken with a
// Cancelled result (a routine whose component was destroyed has ended already). Without an owner it runs to the end.
// Any number of transfers run at once; a cap on concurrency, where the game wants one, is the caller's.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/core/engine.h"
#include "host/core/object.h"
#include "host/core/routine.h"

namespace host::io {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

/// How a transfer ended.
enum class HttpOutcome {
  Pending,       // still running
  Response,      // an HTTP answer arrived (see status)
  NetworkError,  // no answer: see error
  Cancelled,     // cancelled by cancel(), its owner going away, or the client/engine shutting down
};

struct HttpResult {
  HttpOutcome outcome = HttpOutcome::Pending;
  /// The HTTP status of the final answer (after redirects); 0 unless outcome is Response.
  long status = 0;
  /// libcurl's error text for a network error; "cancelled" for a cancelled transfer.
  std::string error;
  /// The answer's body bytes (also for error statuses).
  std::string body;

  /// An answer with a 2xx status.
  bool ok() const { return outcome == HttpOutcome::Response && status >= 200 && status < 300; }
  bool isNetworkError() const { return outcome == HttpOutcome::NetworkError; }
  /// "HTTP status N", "network error: <libcurl's text>", "cancelled" or "pending".
  std::string describe() const;
  /// The body as text (UTF-8, as received).
  const std::string& text() const { return body; }
  /// The body as bytes.
  std::span<const uint8_t> bytes() const { return {reinterpret_cast<const uint8_t*>(body.data()), body.size()}; }
};

/// What a transfer sends.
/// The body limit of a request that names none: far above any pack or table the game fetches.
inline constexpr uint64_t kDefaultMaxBodyBytes = uint64_t(64) << 20;

struct HttpRequest {
  std::string method = "GET";  // "GET" or "POST" (any other verb is sent as a custom request)
  std::string url;
  std::string body;     // sent for POST (and custom verbs)
  HttpHeaders headers;  // extra request headers, in order
  /// Seconds for the whole transfer before it ends with a network error. 0: the client's time-out for the method
  /// (HttpTimeouts: ends once nothing has arrived for that long). Below 0: waits as long as it takes.
  double timeoutSeconds = 0;
  /// With timeoutSeconds 0: seconds without a byte after which the transfer ends with a network error, in place of
  /// the client's time-out for the method (0: the client's). A long transfer that keeps receiving never ends by it.
  double stallSeconds = 0;
  /// The most body bytes the answer may have (at least 1): past it the transfer ends with a network error.
  uint64_t maxBodyBytes = kDefaultMaxBodyBytes;
  /// Whether a redirect is followed; when not, the 3xx answer itself is the result.
  bool followRedirects = true;
};

/// The client's time-outs for transfers whose request sets none: a GET or a POST that receives nothing for this
/// long (connecting included: a server that accepts and never answers) ends with a network error. A slow transfer
/// that keeps receiving goes on, so a large pack on a slow line is not cut. 0 or below: no time-out.
struct HttpTimeouts {
  double getSeconds = 15;
  double postSeconds = 15;
};

/// Who a transfer belongs to. Empty: nobody (it runs to the end).
class HttpOwner {
 public:
  HttpOwner() = default;
  /// A component or node: the transfer is cancelled once the object is destroyed.
  HttpOwner(const Object* object);
  template <class T>
  HttpOwner(const Weak<T>& object) : HttpOwner(static_cast<const Object*>(object.get())) {
    if (!object) m_bound = true;  // an owner that is already gone cancels at once
  }
  /// A token: the transfer is cancelled once every shared_ptr to it has been released.
  HttpOwner(std::weak_ptr<const void> token) : m_token(std::move(token)), m_bound(true), m_isToken(true) {}
  template <class T>
  HttpOwner(const std::shared_ptr<T>& token) : HttpOwner(std::weak_ptr<const void>(token)) {}

  /// True when the owner was given and has gone away.
  bool gone() const;

 private:
  Weak<Object> m_object;
  std::weak_ptr<const void> m_token;
  bool m_bound = false;
  bool m_isToken = false;
};

class HttpClient;

/// One transfer. Keep the HttpRef (a shared_ptr) as long as you want its result; dropping every reference does
/// not stop the transfer (use cancel() or an owner for that).
class HttpTransfer {
 public:
  const HttpRequest& request() const { return m_request; }
  const std::string& url() const { return m_request.url; }
  bool done() const { return m_result.outcome != HttpOutcome::Pending; }
  /// The result; outcome Pending until done().
  const HttpResult& result() const { return m_result; }
  /// Completed when the transfer ends (whatever the outcome); routines co_await it.
  const AsyncOp& op() const { return m_op; }
  /// Body bytes received so far and the announced size (-1 when unknown), for progress bars.
  uint64_t bytesReceived() const { return m_result.body.size(); }
  int64_t bytesExpected() const { return m_expected; }
  /// Stops the transfer now: outcome Cancelled, the callback is not called, awaiting routines wake.
  void cancel();

 private:
  friend class HttpClient;
  friend struct HttpTransferAccess;
  HttpRequest m_request;
  HttpResult m_result;
  HttpOwner m_owner;
  std::function<void(const HttpResult&)> m_callback;
  AsyncOp m_op = makeAsyncOp();
  int64_t m_expected = -1;
  HttpClient* m_client = nullptr;  // while running
  void* m_easy = nullptr;          // the transport's handle while running (libcurl's easy handle; a fetch's id)
  std::vector<char> m_errorBuffer;
  void* m_headerList = nullptr;
  bool m_isFile = false;
  bool m_tooLarge = false;  // the body passed the request's limit
  std::string m_localPath;  // a local file the client reads itself in its next update (no transport)
};

using HttpRef = std::shared_ptr<HttpTransfer>;

/// Lets a routine `co_await` a transfer directly.
inline Wait operator co_await(const HttpRef& transfer) { return waitFor(transfer->op()); }

using HttpCallback = std::function<void(const HttpResult&)>;

class HttpClient final : public System {
 public:
  /// The game's client is owned by its engine (engine.add<HttpClient>()), which advances it in frame step 2; a
  /// client made on its own advances when its owner calls update().
  HttpClient();
  /// Cancels every running transfer.
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// Starts a transfer. `callback` runs once when it ends with a Response or a NetworkError, on the main thread.
  HttpRef send(HttpRequest request, HttpOwner owner = {}, HttpCallback callback = {});
  /// GET of `url` (text or bytes: the body is the raw bytes either way).
  HttpRef get(const std::string& url, HttpOwner owner = {}, HttpCallback callback = {});
  /// POST of `body` with `headers`, ending with a network error after `timeoutSeconds` (0: the client's POST
  /// time-out, below 0: none).
  HttpRef post(const std::string& url, std::string body, HttpHeaders headers = {}, double timeoutSeconds = 0,
               HttpOwner owner = {}, HttpCallback callback = {});

  /// Advances every transfer without waiting, delivers finished ones and cancels orphaned ones. The frame loop
  /// calls it in step 2; tools without a frame loop may call it themselves.
  void update();
  /// Blocks up to `timeoutMs` milliseconds until some transfer has work to do (returns at once when none runs).
  /// For tools, tests and benchmarks between frames or update() calls; the frame loop never calls it.
  void waitForActivity(int timeoutMs);
  /// Transfers still running.
  size_t running() const { return m_transfers.size(); }
  /// The time-outs of transfers started from now on that set none of their own.
  void setTimeouts(HttpTimeouts timeouts) { m_timeouts = timeouts; }
  const HttpTimeouts& timeouts() const { return m_timeouts; }
  /// Cancels every running transfer.
  void cancelAll();

  void onTransfers() override { update(); }

 private:
  friend class HttpTransfer;
  void start(const HttpRef& t);
  void finish(const HttpRef& t, int curlCode);
  void readLocal(const HttpRef& t);  // the desktop's local file reads (curl_http.cpp)
  void cancelTransfer(HttpTransfer* t);
  void release(HttpTransfer* t);
  /// Cancels the transfers whose owners have gone (first thing in update()).
  void cancelOrphans();
  /// Completes the ended transfers and calls their callbacks (last thing in update()).
  void deliver(const std::vector<HttpRef>& ended);

  void* m_multi = nullptr;
  std::vector<HttpRef> m_transfers;  // running, in start order
  bool m_updating = false;
  HttpTimeouts m_timeouts;
};

/// The game's HTTP client: the current engine's (asserts the application added one).
HttpClient& http();

}  // namespace host::io

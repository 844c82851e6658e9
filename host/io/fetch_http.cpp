#include "host/io/http.h"

// The browser's transport of the HTTP client: the Fetch API. A transfer is a fetch() on the page, its body read
// as a stream so the progress and the client's silence time-out work as on the desktop; each frame's update()
// asks the page which fetches have ended and copies their bodies into the game's memory. A relative URL is
// resolved against the page, so the default object storage is the page's own origin. There is no file:// in a
// browser: such a URL ends with a network error.

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "host/core/log.h"

// clang-format off
EM_JS(void, inkway_fetch_start, (int id, const char* method, const char* url, const char* body, int bodyLength,
                                 const char* headers, double timeoutMs, double silenceMs, double maxBytes,
                                 int follow), {
  const all = Module.inkwayFetches = Module.inkwayFetches || new Map();
  const f = { state: 0, status: 0, error: "", chunks: [], received: 0, expected: -1, controller: new AbortController() };
  all.set(id, f);
  const m = UTF8ToString(method);
  const init = { method: m, headers: JSON.parse(UTF8ToString(headers)), signal: f.controller.signal,
                 redirect: follow ? "follow" : "manual", credentials: "omit" };
  if (m !== "GET" && m !== "HEAD") init.body = HEAPU8.slice(body, body + bodyLength);
  let whole = 0, silence = 0;
  const fail = (text) => {
    if (f.state !== 0) return;
    f.state = 2; f.error = text; f.chunks = [];
    clearTimeout(whole); clearTimeout(silence);
    try { f.controller.abort(); } catch (e) {}
  };
  const quiet = () => {
    if (silenceMs <= 0) return;
    clearTimeout(silence);
    silence = setTimeout(() => fail("no data for " + Math.round(silenceMs / 1000) + " s"), silenceMs);
  };
  if (timeoutMs > 0) whole = setTimeout(() => fail("timed out after " + Math.round(timeoutMs) + " ms"), timeoutMs);
  quiet();
  const target = UTF8ToString(url);
  if (/^file:/i.test(target)) { fail("file:// URLs cannot be fetched in a browser"); return; }
  fetch(target, init).then(async (response) => {
    if (response.type === "opaqueredirect") { fail("a redirect, not followed"); return; }
    const tooLarge = "the answer is larger than " + maxBytes + " bytes";
    const length = response.headers.get("Content-Length");
    if (length !== null && response.headers.get("Content-Encoding") === null) f.expected = Number(length);
    if (f.expected > maxBytes) { fail(tooLarge); return; }
    quiet();
    const reader = response.body ? response.body.getReader() : null;
    while (reader) {
      const { done, value } = await reader.read();
      if (f.state !== 0) return;
      if (done) break;
      if (f.received + value.length > maxBytes) { fail(tooLarge); return; }
      f.chunks.push(value);
      f.received += value.length;
      quiet();
    }
    if (f.state !== 0) return;
    clearTimeout(whole); clearTimeout(silence);
    f.status = response.status;
    f.state = 1;
  }).catch((e) => fail(String(e && e.message ? e.message : e)));
});
EM_JS(int, inkway_fetch_state, (int id), { const f = Module.inkwayFetches.get(id); return f ? f.state : 2; });
EM_JS(double, inkway_fetch_received, (int id), { const f = Module.inkwayFetches.get(id); return f ? f.received : 0; });
EM_JS(double, inkway_fetch_expected, (int id), { const f = Module.inkwayFetches.get(id); return f ? f.expected : -1; });
EM_JS(int, inkway_fetch_status, (int id), { return Module.inkwayFetches.get(id).status; });
EM_JS(char*, inkway_fetch_error, (int id), {
  const f = Module.inkwayFetches.get(id);
  const text = f ? f.error : "unknown transfer";
  const n = lengthBytesUTF8(text) + 1;
  const p = _malloc(n);
  stringToUTF8(text, p, n);
  return p;
});
EM_JS(void, inkway_fetch_take, (int id, char* out), {
  const f = Module.inkwayFetches.get(id);
  let at = out;
  for (const c of f.chunks) { HEAPU8.set(c, at); at += c.length; }
  f.chunks = [];
});
EM_JS(void, inkway_fetch_drop, (int id), {
  const all = Module.inkwayFetches;
  const f = all && all.get(id);
  if (!f) return;
  if (f.state === 0) { f.state = 3; try { f.controller.abort(); } catch (e) {} }
  all.delete(id);
});
// clang-format on

namespace host::io {

namespace {
int g_nextFetch = 1;

int fetchId(const HttpTransfer& t, void* handle) {
  (void)t;
  return static_cast<int>(reinterpret_cast<intptr_t>(handle));
}

// JSON text of the request headers, for the page's fetch().
std::string headersJson(const HttpHeaders& headers) {
  auto quote = [](const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
      if (c == '"' || c == '\\') out += '\\';
      if (static_cast<unsigned char>(c) < 0x20) continue;  // no control characters in a header
      out += c;
    }
    return out + "\"";
  };
  std::string out = "{";
  for (const auto& [name, value] : headers) {
    if (out.size() > 1) out += ",";
    out += quote(name) + ":" + quote(value);
  }
  return out + "}";
}
}  // namespace

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() { cancelAll(); }

void HttpClient::start(const HttpRef& t) {
  const int id = g_nextFetch++;
  t->m_easy = reinterpret_cast<void*>(static_cast<intptr_t>(id));
  t->m_client = this;
  const HttpRequest& r = t->m_request;
  double timeoutMs = 0, silenceMs = 0;
  if (r.timeoutSeconds > 0) {
    timeoutMs = std::max(1.0, r.timeoutSeconds * 1000.0);
  } else if (r.timeoutSeconds == 0) {
    const double silence = r.method == "GET" ? m_timeouts.getSeconds : m_timeouts.postSeconds;
    if (silence > 0) silenceMs = std::ceil(silence) * 1000.0;
  }
  t->m_request.maxBodyBytes = std::max<uint64_t>(1, r.maxBodyBytes);
  m_transfers.push_back(t);
  inkway_fetch_start(id, r.method.c_str(), r.url.c_str(), r.body.data(), static_cast<int>(r.body.size()),
                     headersJson(r.headers).c_str(), timeoutMs, silenceMs,
                     static_cast<double>(t->m_request.maxBodyBytes), r.followRedirects ? 1 : 0);
}

void HttpClient::release(HttpTransfer* t) {
  if (!t->m_easy) return;
  inkway_fetch_drop(fetchId(*t, t->m_easy));
  t->m_easy = nullptr;
  t->m_client = nullptr;
  std::erase_if(m_transfers, [t](const HttpRef& r) { return r.get() == t; });
}

void HttpClient::finish(const HttpRef& t, int state) {
  const int id = fetchId(*t, t->m_easy);
  HttpResult& res = t->m_result;
  if (state == 1) {
    res.outcome = HttpOutcome::Response;
    res.status = inkway_fetch_status(id);
    res.body.resize(static_cast<size_t>(inkway_fetch_received(id)));
    if (!res.body.empty()) inkway_fetch_take(id, res.body.data());
  } else {
    char* text = inkway_fetch_error(id);
    res.outcome = HttpOutcome::NetworkError;
    res.status = 0;
    res.body.clear();
    res.error = text;
    std::free(text);
  }
  release(t.get());
}

void HttpClient::update() {
  if (m_updating) return;  // a callback advancing the client again
  m_updating = true;
  cancelOrphans();
  std::vector<HttpRef> ended;
  for (const HttpRef& t : std::vector<HttpRef>(m_transfers)) {
    const int id = fetchId(*t, t->m_easy);
    const double expected = inkway_fetch_expected(id);
    if (expected >= 0) t->m_expected = static_cast<int64_t>(expected);
    const int state = inkway_fetch_state(id);
    if (state == 0) continue;
    finish(t, state);
    ended.push_back(t);
  }
  m_updating = false;
  deliver(ended);
}

void HttpClient::waitForActivity(int) {
  // A browser cannot block: the page's event loop runs between frames.
}

}  // namespace host::io

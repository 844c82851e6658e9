#include "host/io/http.h"

// The desktop transport of the HTTP client: libcurl's multi interface.

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>

#include "host/core/log.h"

namespace host::io {
namespace {

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool startsWithNoCase(const std::string& s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path of a plain "file:///path" or "file://localhost/path" URL, percent-decoded; empty for anything else (a
// remote host, a query, a bad escape), which libcurl handles.
std::string localFilePath(const std::string& url) {
  if (!startsWithNoCase(url, "file://")) return {};
  size_t at = 7;
  if (startsWithNoCase(url.substr(at), "localhost/")) at += 9;
  if (at >= url.size() || url[at] != '/' || url.find_first_of("?#", at) != std::string::npos) return {};
  std::string path;
  for (size_t i = at; i < url.size(); ++i) {
    if (url[i] != '%') {
      path.push_back(url[i]);
      continue;
    }
    const int hi = i + 2 < url.size() ? hexValue(url[i + 1]) : -1, lo = hi >= 0 ? hexValue(url[i + 2]) : -1;
    if (lo < 0 || (hi == 0 && lo == 0)) return {};
    path.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return path;
}

// Whether the client reads `path` itself: a regular file, or none there (answered 404 as libcurl does). Anything
// else (a folder, a file it may not read) goes through libcurl, which reports it as it always has.
bool readsItself(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;
  return S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

}  // namespace

// Reaches a transfer's private state from libcurl's C callbacks.
struct HttpTransferAccess {
  static size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpTransfer*>(user);
    const size_t n = size * count;
    const uint64_t limit = t->m_request.maxBodyBytes;
    if (t->m_expected < 0) {
      curl_off_t length = -1;
      if (curl_easy_getinfo(static_cast<CURL*>(t->m_easy), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
          length >= 0) {
        t->m_expected = length;
        // One allocation for the whole body instead of doubling through a large download.
        if (static_cast<uint64_t>(length) <= limit) t->m_result.body.reserve(static_cast<size_t>(length));
      }
    }
    if (t->m_result.body.size() + n > limit) {
      t->m_tooLarge = true;
      t->m_result.body.clear();
      t->m_result.body.shrink_to_fit();
      return 0;  // libcurl ends the transfer with a write error
    }
    t->m_result.body.append(data, n);
    return n;
  }
};

// libcurl (and its TLS stack) is opened with the first request, not when the game starts: many runs make none.
HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
  cancelAll();
  if (m_multi) curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

void HttpClient::start(const HttpRef& t) {
  // A GET of a local file (the content tree beside the game, unless an endpoint is given) is read by the client
  // in its next update, answered as libcurl answers a file: URL: libcurl is then not needed at all.
  if (t->m_request.method == "GET") {
    std::string path = localFilePath(t->m_request.url);
    if (!path.empty() && readsItself(path)) {
      t->m_client = this;
      t->m_isFile = true;
      t->m_localPath = std::move(path);
      t->m_request.maxBodyBytes = std::max<uint64_t>(1, t->m_request.maxBodyBytes);
      m_transfers.push_back(t);
      return;
    }
  }
  if (!m_multi) {
    globalInit();
    m_multi = curl_multi_init();
    // Keep a few idle connections per host so that sequential downloads from object storage reuse them.
    curl_multi_setopt(static_cast<CURLM*>(m_multi), CURLMOPT_MAXCONNECTS, 32L);
  }
  CURL* easy = curl_easy_init();
  t->m_easy = easy;
  t->m_client = this;
  t->m_errorBuffer.assign(CURL_ERROR_SIZE, '\0');
  const HttpRequest& r = t->m_request;
  t->m_isFile = startsWithNoCase(r.url, "file:");

  curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->m_errorBuffer.data());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpTransferAccess::onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, r.followRedirects ? 1L : 0L);
  // An announced length past the limit ends the transfer before its body comes.
  t->m_request.maxBodyBytes = std::max<uint64_t>(1, r.maxBodyBytes);
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(std::min<uint64_t>(
                                                        t->m_request.maxBodyBytes, uint64_t(INT64_MAX))));
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (r.timeoutSeconds > 0) {
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(r.timeoutSeconds * 1000.0)));
  } else if (r.timeoutSeconds == 0) {
    // The client's time-out: nothing received for that long, while connecting or after.
    const double silence =
        r.stallSeconds > 0 ? r.stallSeconds : (r.method == "GET" ? m_timeouts.getSeconds : m_timeouts.postSeconds);
    if (silence > 0) {
      curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, static_cast<long>(silence * 1000.0)));
      curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
      curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(std::ceil(silence))));
    }
  }

  if (r.method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
  } else if (r.method != "GET") {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
  }
  if (r.method != "GET") {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
  }

  curl_slist* list = nullptr;
  for (const auto& [name, value] : r.headers) list = curl_slist_append(list, (name + ": " + value).c_str());
  // Send the body straight away instead of waiting for a "100 Continue".
  if (r.method != "GET") list = curl_slist_append(list, "Expect:");
  if (list) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
  t->m_headerList = list;

  m_transfers.push_back(t);
  curl_multi_add_handle(static_cast<CURLM*>(m_multi), easy);
}

void HttpClient::readLocal(const HttpRef& t) {
  HttpResult& res = t->m_result;
  const int fd = ::open(t->m_localPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
    res.outcome = HttpOutcome::Response;
    res.status = 404;
  } else if (fd < 0) {
    res.outcome = HttpOutcome::NetworkError;
    res.error = "cannot read " + t->m_localPath + ": " + std::strerror(errno);
  } else {
    struct stat st{};
    const uint64_t limit = t->m_request.maxBodyBytes;
    if (::fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) > limit) {
      t->m_tooLarge = true;
    } else {
      if (st.st_size > 0) res.body.reserve(static_cast<size_t>(st.st_size));
      char buffer[65536];
      ssize_t n = 0;
      while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && !t->m_tooLarge) {
        if (res.body.size() + static_cast<uint64_t>(n) > limit) t->m_tooLarge = true;
        else res.body.append(buffer, static_cast<size_t>(n));
      }
      if (n < 0) {
        res.outcome = HttpOutcome::NetworkError;
        res.error = "cannot read " + t->m_localPath + ": " + std::strerror(errno);
      } else {
        res.outcome = HttpOutcome::Response;
        res.status = 200;
      }
    }
    ::close(fd);
  }
  if (t->m_tooLarge) {
    res.outcome = HttpOutcome::NetworkError;
    res.status = 0;
    res.error = "the answer is larger than " + std::to_string(t->m_request.maxBodyBytes) + " bytes";
  }
  if (res.outcome != HttpOutcome::Response) res.body.clear();
  t->m_localPath.clear();
  release(t.get());
}

void HttpClient::release(HttpTransfer* t) {
  if (!t->m_easy) {  // a local read, or not running
    t->m_localPath.clear();
    t->m_client = nullptr;
    std::erase_if(m_transfers, [t](const HttpRef& r) { return r.get() == t; });
    return;
  }
  CURL* easy = static_cast<CURL*>(t->m_easy);
  curl_multi_remove_handle(static_cast<CURLM*>(m_multi), easy);
  curl_easy_cleanup(easy);
  curl_slist_free_all(static_cast<curl_slist*>(t->m_headerList));
  t->m_easy = nullptr;
  t->m_headerList = nullptr;
  t->m_client = nullptr;
  std::erase_if(m_transfers, [t](const HttpRef& r) { return r.get() == t; });
}

void HttpClient::finish(const HttpRef& t, int code) {
  CURL* easy = static_cast<CURL*>(t->m_easy);
  HttpResult& res = t->m_result;
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  if (t->m_isFile) {
    // A local file is answered like a GET from a server.
    if (code == CURLE_OK) {
      res.outcome = HttpOutcome::Response;
      res.status = 200;
    } else if (code == CURLE_FILE_COULDNT_READ_FILE) {
      res.outcome = HttpOutcome::Response;
      res.status = 404;
      res.body.clear();
    }
  } else if (code == CURLE_OK) {
    res.outcome = HttpOutcome::Response;
    res.status = status;
  }
  if (t->m_tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    res.outcome = HttpOutcome::NetworkError;
    res.status = 0;
    res.body.clear();
    res.error = "the answer is larger than " + std::to_string(t->m_request.maxBodyBytes) + " bytes";
  } else if (res.outcome == HttpOutcome::Pending) {
    res.outcome = HttpOutcome::NetworkError;
    res.status = 0;
    res.error = t->m_errorBuffer[0] ? std::string(t->m_errorBuffer.data())
                                    : std::string(curl_easy_strerror(static_cast<CURLcode>(code)));
  }
  release(t.get());
}

void HttpClient::update() {
  if (m_updating) return;  // a callback advancing the client again
  m_updating = true;
  CURLM* multi = static_cast<CURLM*>(m_multi);

  cancelOrphans();

  std::vector<HttpRef> ended;
  for (size_t i = 0; i < m_transfers.size();) {
    if (m_transfers[i]->m_localPath.empty()) {
      ++i;
      continue;
    }
    HttpRef t = m_transfers[i];
    readLocal(t);  // takes it off the list
    ended.push_back(std::move(t));
  }
  if (!multi) {  // nothing sent through libcurl yet
    m_updating = false;
    deliver(ended);
    return;
  }

  int stillRunning = 0;
  curl_multi_perform(multi, &stillRunning);

  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    HttpTransfer* raw = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&raw));
    auto it = std::find_if(m_transfers.begin(), m_transfers.end(), [raw](const HttpRef& r) { return r.get() == raw; });
    if (it == m_transfers.end()) continue;
    HttpRef t = *it;
    finish(t, msg->data.result);
    ended.push_back(std::move(t));
  }
  m_updating = false;

  deliver(ended);
}

void HttpClient::waitForActivity(int timeoutMs) {
  for (const HttpRef& t : m_transfers)
    if (!t->m_localPath.empty()) return;  // read in the next update
  if (m_multi && !m_transfers.empty()) curl_multi_poll(static_cast<CURLM*>(m_multi), nullptr, 0, timeoutMs, nullptr);
}

}  // namespace host::io

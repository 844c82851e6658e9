#include "host/io/http.h"

#include "host/core/log.h"

// The parts of the HTTP client every backend shares: results, owners, starting and cancelling transfers, and the
// order of a frame's deliveries. The transport is curl_http.cpp (the desktop's libcurl) or fetch_http.cpp (the
// browser's Fetch API).

namespace host::io {

// ---- HttpResult, HttpOwner, HttpTransfer ----

std::string HttpResult::describe() const {
  switch (outcome) {
    case HttpOutcome::Pending:
      return "pending";
    case HttpOutcome::Response:
      return "HTTP status " + std::to_string(status);
    case HttpOutcome::NetworkError:
      return "network error: " + error;
    case HttpOutcome::Cancelled:
      return "cancelled";
  }
  return "pending";
}

HttpOwner::HttpOwner(const Object* object) : m_object(const_cast<Object*>(object)), m_bound(object != nullptr) {}

bool HttpOwner::gone() const {
  if (!m_bound) return false;
  if (m_isToken) return m_token.expired();
  return !m_object.live();
}

void HttpTransfer::cancel() {
  if (done()) return;
  if (m_client)
    m_client->cancelTransfer(this);
  else {
    m_result.outcome = HttpOutcome::Cancelled;
    m_result.error = "cancelled";
    m_op->complete();
  }
}

// ---- HttpClient ----

HttpRef HttpClient::get(const std::string& url, HttpOwner owner, HttpCallback callback) {
  HttpRequest r;
  r.url = url;
  return send(std::move(r), std::move(owner), std::move(callback));
}

HttpRef HttpClient::post(const std::string& url, std::string body, HttpHeaders headers, double timeoutSeconds,
                         HttpOwner owner, HttpCallback callback) {
  HttpRequest r;
  r.method = "POST";
  r.url = url;
  r.body = std::move(body);
  r.headers = std::move(headers);
  r.timeoutSeconds = timeoutSeconds;
  return send(std::move(r), std::move(owner), std::move(callback));
}

HttpRef HttpClient::send(HttpRequest request, HttpOwner owner, HttpCallback callback) {
  auto t = std::make_shared<HttpTransfer>();
  t->m_request = std::move(request);
  t->m_owner = std::move(owner);
  t->m_callback = std::move(callback);
  if (t->m_owner.gone()) {
    t->cancel();
    return t;
  }
  start(t);
  return t;
}

void HttpClient::cancelTransfer(HttpTransfer* t) {
  HttpRef keep;
  for (const HttpRef& r : m_transfers)
    if (r.get() == t) keep = r;
  release(t);
  t->m_result.outcome = HttpOutcome::Cancelled;
  t->m_result.status = 0;
  t->m_result.body.clear();
  t->m_result.error = "cancelled";
  t->m_callback = {};
  t->m_op->complete();
}

void HttpClient::cancelAll() {
  while (!m_transfers.empty()) {
    HttpRef t = m_transfers.back();
    cancelTransfer(t.get());
  }
}

void HttpClient::cancelOrphans() {
  // Owners that went away since the last frame take their transfers with them.
  for (size_t i = 0; i < m_transfers.size();) {
    if (m_transfers[i]->m_owner.gone())
      cancelTransfer(m_transfers[i].get());
    else
      ++i;
  }
}

void HttpClient::deliver(const std::vector<HttpRef>& ended) {
  // Deliveries last, so callbacks may start or cancel transfers freely.
  for (const HttpRef& t : ended) {
    HttpCallback callback = std::move(t->m_callback);
    t->m_callback = {};
    if (t->m_owner.gone()) {
      t->m_result.outcome = HttpOutcome::Cancelled;
      t->m_result.error = "cancelled";
      t->m_op->complete();
      continue;
    }
    t->m_op->complete();
    if (callback) callback(t->m_result);
  }
}

HttpClient& http() { return engine().get<HttpClient>(); }

}  // namespace host::io

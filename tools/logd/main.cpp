// inkway-logd: a dev log server for the game's telemetry. It listens on 127.0.0.1, answers the six paths under
// /tqnzr/ as the game reads them, records every request as one JSON line in a file and prints a readable line for
// it, and can answer with faults to try the game's failure handling. docs/telemetry.md has the wire format.
//
//   inkway-logd --port 8765 --record requests.jsonl
//   inkway --log-server http://127.0.0.1:8765
//
// Exit codes: 0 stopped by SIGINT or SIGTERM; 1 could not listen or open the record; 2 a usage error.
#include <httplib.h>
#include <openssl/rand.h>
#include <signal.h>
#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "host/core/command_line.h"
#include "host/core/json.h"
#include "tools/common/dev_server.h"

namespace {

using Json = nlohmann::ordered_json;

std::string randomHex(size_t bytes) {
  std::string raw(bytes, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes));
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : raw) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The body as the readable line shows it: identifiers masked.
std::string readableBody(const std::string& body) {
  Json j = Json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return body.size() > 200 ? body.substr(0, 200) + "..." : body;
  for (const char* name : {"token", "imei", "oaid", "androidid", "uuid"})
    if (auto it = j.find(name); it != j.end() && it->is_string() && !it->get<std::string>().empty())
      *it = it->get<std::string>().substr(0, 3) + "***";
  return dump(j);
}

struct Options {
  int port = 8765;
  std::string record;
  std::string portFile;
  std::string fault = "none";
  double lateSeconds = 8;
};

class LogServer {
 public:
  explicit LogServer(const Options& o) : m_options(o) {}

  bool openRecord() {
    if (m_options.record.empty()) return true;
    m_record.open(m_options.record, std::ios::app);
    return static_cast<bool>(m_record);
  }

  // The request is recorded as it arrives (a late answer may never be read), its readable line once answered.
  void handle(const httplib::Request& req, httplib::Response& res) {
    const std::string at = devserver::utcNow();
    record(req, at);
    if (m_options.fault == "late") {
      // Past the game's 5 s time-out; stop() cuts the wait short.
      const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(m_options.lateSeconds);
      while (!devserver::g_stopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    answer(req, res);
    std::lock_guard lock(m_mutex);
    std::printf("%s %s %s -> %d %s\n", at.c_str(), req.method.c_str(), req.path.c_str(), res.status,
                readableBody(req.body).c_str());
    std::fflush(stdout);
  }

 private:
  void answer(const httplib::Request& req, httplib::Response& res) {
    const std::string prefix = "/tqnzr/";
    const std::string route = req.path.rfind(prefix, 0) == 0 ? req.path.substr(prefix.size()) : std::string();
    static const std::map<std::string, int> kRoutes = {
        {"common/userLoginImei", 0}, {"userActionLog/addActionLog", 1}, {"userActionLog/addActionLogByNologin", 1},
        {"game/videoCallBack", 1},   {"game/addStartChallegeLog", 2},   {"game/addSettleChallegeLog", 3}};
    auto it = kRoutes.find(route);
    if (it == kRoutes.end()) {
      res.status = 404;
      res.set_content(R"({"error":"no such path"})", "application/json");
      return;
    }
    if (req.method != "POST") {
      res.status = 405;
      res.set_content(R"({"error":"POST only"})", "application/json");
      return;
    }
    if (m_options.fault == "500") {
      res.status = 500;
      res.set_content("internal error (inkway-logd --fault 500)", "text/plain");
      return;
    }
    if (m_options.fault == "not-json") {
      res.status = 200;
      res.set_content("<html><body>not json (inkway-logd --fault not-json)</body></html>", "text/html");
      return;
    }
    if (m_options.fault == "error") {
      res.status = 200;
      res.set_content(R"j({"error":"refused (inkway-logd --fault error)","code":1})j", "application/json");
      return;
    }
    Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
      res.status = 400;
      res.set_content(R"({"error":"the body is not a JSON object"})", "application/json");
      return;
    }
    Json out = Json::object();
    switch (it->second) {
      case 0: {  // the login: one user per installation (uuid), a new token every time
        std::lock_guard lock(m_mutex);
        const std::string uuid = body.value("uuid", "");
        auto [user, isNew] = m_users.try_emplace(uuid, static_cast<int64_t>(100000 + m_users.size() + 1));
        out["userId"] = user->second;
        out["gameLevel"] = 1;
        out["channelId"] = "inkway-logd";
        out["isNewUser"] = isNew ? 1 : 0;
        out["token"] = "logd-" + randomHex(16);
        break;
      }
      case 1:
        out["code"] = 0;
        break;
      case 2:
        out["challegeLogKey"] = "challenge-" + randomHex(8);
        break;
      default:
        break;
    }
    res.status = 200;
    res.set_content(dump(out), "application/json");
  }

  void record(const httplib::Request& req, const std::string& at) {
    Json headers = Json::object();
    for (const char* name : {"Host", "Content-Type", "Content-Length", "User-Agent", "Accept"})
      if (req.has_header(name)) headers[name] = req.get_header_value(name);
    Json line = Json::object();
    line["time"] = at;
    line["method"] = req.method;
    line["path"] = req.path;
    line["headers"] = headers;
    line["body"] = req.body;
    std::lock_guard lock(m_mutex);
    if (m_record.is_open()) {
      m_record << dump(line) << '\n';
      m_record.flush();
    }
  }

  Options m_options;
  std::mutex m_mutex;
  std::ofstream m_record;
  std::map<std::string, int64_t> m_users;
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"inkway-logd: a dev log server for Inkway's telemetry, on 127.0.0.1."};
  cli.set_version_flag("--version", "inkway-logd " INKWAY_VERSION);
  Options o;
  cli.add_option("--port", o.port, "Port to listen on (0: any free port; default 8765)")->check(CLI::Range(0, 65535));
  cli.add_option("--record", o.record, "Append every request to FILE as one JSON line")->option_text("FILE");
  cli.add_option("--port-file", o.portFile, "Write the port to FILE once listening")->option_text("FILE");
  cli.add_option("--fault", o.fault,
                 "Answer every request with a fault: 500, late (after --late-seconds), not-json (200 with an HTML "
                 "body), error (200 with an error member); default none")
      ->check(CLI::IsMember({"none", "500", "late", "not-json", "error"}));
  cli.add_option("--late-seconds", o.lateSeconds, "Delay of --fault late in seconds (default 8)")
      ->check(CLI::PositiveNumber);
  if (auto code = host::program::parse(cli, "inkway-logd", argc, argv)) return *code;

  LogServer logServer(o);
  if (!logServer.openRecord()) {
    std::fprintf(stderr, "inkway-logd: cannot open %s for appending\n", o.record.c_str());
    return host::program::kFailure;
  }
  httplib::Server server;
  server.set_payload_max_length(1 << 20);
  auto handler = [&](const httplib::Request& req, httplib::Response& res) { logServer.handle(req, res); };
  server.Post(".*", handler);
  server.Get(".*", handler);
  int port = o.port;
  if (port == 0) {
    port = server.bind_to_any_port("127.0.0.1");
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    port = -1;
  }
  if (port <= 0) {
    std::fprintf(stderr, "inkway-logd: cannot listen on 127.0.0.1:%d\n", o.port);
    return host::program::kFailure;
  }
  devserver::stopOnSignals();
  std::printf("inkway-logd listening on http://127.0.0.1:%d (fault: %s)\n", port, o.fault.c_str());
  std::fflush(stdout);
  devserver::writePortFile(o.portFile, port);
  return devserver::serve(server) ? host::program::kSuccess : host::program::kFailure;
}

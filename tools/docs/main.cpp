// inkway-docs: a dev server for the game's legal documents. It listens on 127.0.0.1, serves the files of a folder
// (by default the legal/ tree built beside it: /kxAppCommon/privacy.html and /app/common/agreement.html), records
// every request with its raw query string as one JSON line, and prints a readable line for it.
//
//   inkway-docs --port 8780 --record documents.jsonl
//   inkway --legal-host http://127.0.0.1:8780
//
// Exit codes: 0 stopped by SIGINT or SIGTERM; 1 could not listen, find the folder or open the record; 2 a usage
// error.
#include <httplib.h>
#include <signal.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "host/core/command_line.h"
#include "host/core/json.h"
#include "tools/common/dev_server.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The legal/ folder of the runtime files: beside this program in a build tree, ../share/inkway/legal installed.
std::string defaultRoot() {
  return (fs::path(host::program::runtimeDirFor(host::program::executableDir())) / "legal").string();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"inkway-docs: a dev server for Inkway's privacy policy and user agreement, on 127.0.0.1."};
  cli.set_version_flag("--version", "inkway-docs " INKWAY_VERSION);
  int port = 8780;
  std::string root = defaultRoot(), recordFile, portFile;
  cli.add_option("--port", port, "Port to listen on (0: any free port; default 8780)")->check(CLI::Range(0, 65535));
  cli.add_option("--root", root, "Folder served (default: the legal/ tree beside inkway)")->option_text("DIR");
  cli.add_option("--record", recordFile, "Append every request to FILE as one JSON line")->option_text("FILE");
  cli.add_option("--port-file", portFile, "Write the port to FILE once listening")->option_text("FILE");
  if (auto code = host::program::parse(cli, "inkway-docs", argc, argv)) return *code;

  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    std::fprintf(stderr, "inkway-docs: %s is not a folder\n", root.c_str());
    return host::program::kFailure;
  }
  std::ofstream record;
  if (!recordFile.empty()) {
    record.open(recordFile, std::ios::app);
    if (!record) {
      std::fprintf(stderr, "inkway-docs: cannot open %s for appending\n", recordFile.c_str());
      return host::program::kFailure;
    }
  }
  std::mutex mutex;
  httplib::Server server;
  // Files only, read-only: the mount point refuses paths that leave the folder.
  server.set_mount_point("/", root);
  // Each request is recorded before it is answered, so whoever got the answer finds it in the record.
  server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response&) {
    const size_t q = req.target.find('?');
    Json line = Json::object();
    line["time"] = devserver::utcNow();
    line["method"] = req.method;
    line["path"] = req.path;
    line["query"] = q == std::string::npos ? "" : req.target.substr(q + 1);
    std::lock_guard lock(mutex);
    if (record.is_open()) {
      record << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
      record.flush();
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.set_logger([&](const httplib::Request& req, const httplib::Response& res) {
    std::lock_guard lock(mutex);
    std::printf("%s %s %s -> %d\n", devserver::utcNow().c_str(), req.method.c_str(), req.target.c_str(), res.status);
    std::fflush(stdout);
  });
  int bound = port;
  if (port == 0)
    bound = server.bind_to_any_port("127.0.0.1");
  else if (!server.bind_to_port("127.0.0.1", port))
    bound = -1;
  if (bound <= 0) {
    std::fprintf(stderr, "inkway-docs: cannot listen on 127.0.0.1:%d\n", port);
    return host::program::kFailure;
  }
  devserver::stopOnSignals();
  std::printf("inkway-docs serving %s on http://127.0.0.1:%d\n", root.c_str(), bound);
  std::fflush(stdout);
  devserver::writePortFile(portFile, bound);
  return devserver::serve(server) ? host::program::kSuccess : host::program::kFailure;
}

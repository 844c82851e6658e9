#include "game/level/AttemptRecord.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/core/json.h"
#include "host/core/log.h"
#include "host/io/data_dir.h"
#include "host/io/files.h"

namespace fs = std::filesystem;
using nlohmann::json;

std::string AttemptRecord::toJson() const {
  json b = json::array();
  for (const Block& k : blocks) b.push_back({k.x, k.y, k.step});
  json j = {{"format", kFormat},
            {"level", level},
            {"contentVersion", contentVersion},
            {"fixedStep", fixedStep},
            {"blocks", b},
            {"releaseStep", releaseStep},
            {"outcome", outcome},
            {"outcomeStep", outcomeStep},
            {"reason", reason}};
  return j.dump();
}

bool AttemptRecord::fromJson(const std::string& text, AttemptRecord& out, std::string& error) {
  const json j = host::json::parse(text);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return false;
  }
  if (!j.contains("format") || !j["format"].is_number_integer() || j["format"].get<int>() != kFormat) {
    error = "not an attempt record of format " + std::to_string(kFormat);
    return false;
  }
  auto integer = [&](const char* key, int64_t& v) {
    if (!j.contains(key) || !j[key].is_number_integer()) {
      error = std::string("\"") + key + "\" must be an integer";
      return false;
    }
    v = j[key].get<int64_t>();
    return true;
  };
  AttemptRecord r;
  int64_t level = 0;
  if (!integer("level", level) || !integer("releaseStep", r.releaseStep) || !integer("outcomeStep", r.outcomeStep))
    return false;
  if (level < 1 || level > 100000) {
    error = "\"level\" must be a level number";
    return false;
  }
  r.level = static_cast<int>(level);
  if (j.contains("contentVersion") && j["contentVersion"].is_string()) r.contentVersion = j["contentVersion"];
  if (j.contains("fixedStep") && j["fixedStep"].is_number()) r.fixedStep = j["fixedStep"].get<float>();
  if (j.contains("outcome") && j["outcome"].is_string()) r.outcome = j["outcome"];
  if (j.contains("reason") && j["reason"].is_string()) r.reason = j["reason"];
  if (r.outcome != "won" && r.outcome != "lost") {
    error = "\"outcome\" must be \"won\" or \"lost\"";
    return false;
  }
  if (!j.contains("blocks") || !j["blocks"].is_array()) {
    error = "\"blocks\" must be an array of [x, y, step]";
    return false;
  }
  int64_t last = 0;
  for (const json& b : j["blocks"]) {
    if (!b.is_array() || b.size() != 3 || !b[0].is_number() || !b[1].is_number() || !b[2].is_number_integer()) {
      error = "\"blocks\" must be an array of [x, y, step]";
      return false;
    }
    Block k{b[0].get<float>(), b[1].get<float>(), b[2].get<int64_t>()};
    if (!std::isfinite(k.x) || !std::isfinite(k.y) || k.step < last) {
      error = "\"blocks\" must hold finite points in the order of their steps";
      return false;
    }
    last = k.step;
    r.blocks.push_back(k);
  }
  if (r.releaseStep < last || r.outcomeStep < 0) {
    error = "the release must follow the last block and the outcome must have a step";
    return false;
  }
  out = std::move(r);
  return true;
}

bool AttemptRecord::read(const std::string& path, AttemptRecord& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  return fromJson(s.str(), out, error);
}

std::string AttemptRecord::replayFolder() { return host::io::dataDir() + "/replays"; }

std::string AttemptRecord::write(const AttemptRecord& record, const std::string& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Names sort by time: the oldest come first when the folder is trimmed.
  const auto now =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  char name[96];
  std::snprintf(name, sizeof name, "attempt-%016lld-L%d.json", static_cast<long long>(now), record.level);
  const std::string path = folder + "/" + name;
  std::string error;
  if (!host::io::writeFile(path, record.toJson(), &error)) {
    host::logError("the attempt record " + path + " could not be written: " + error);
    return "";
  }
  std::vector<fs::path> files;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (n.rfind("attempt-", 0) == 0 && it->path().extension() == ".json") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  for (size_t i = 0; i + kKept < files.size(); ++i) fs::remove(files[i], ec);
  return path;
}

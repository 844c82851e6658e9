#include "game/level/AttemptRecord.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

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

namespace {

// A whole number of the JSON value in [lo, hi], read in its full range (a value past 64 bits or an unsigned one
// above the signed range is out of range, never cut or wrapped).
bool wholeIn(const json& v, int64_t lo, int64_t hi, int64_t& out) {
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(hi)) return false;
    out = static_cast<int64_t>(u);
    return out >= lo;
  }
  if (!v.is_number_integer()) return false;
  out = v.get<int64_t>();
  return out >= lo && out <= hi;
}

// A number of the JSON value within ±limit, read as a double before it is made a float (a double past the float's
// range never reaches the cast).
bool coordinate(const json& v, float& out) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > AttemptRecord::kMaxCoordinate) return false;
  out = static_cast<float>(d);
  return true;
}

}  // namespace

bool AttemptRecord::fromJson(const std::string& text, AttemptRecord& out, std::string& error) {
  const json j = host::json::parse(text);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return false;
  }
  int64_t format = 0;
  if (!j.contains("format") || !wholeIn(j["format"], kFormat, kFormat, format)) {
    error = "not an attempt record of format " + std::to_string(kFormat);
    return false;
  }
  auto integer = [&](const char* key, int64_t lo, int64_t hi, int64_t& v) {
    if (!j.contains(key) || !wholeIn(j[key], lo, hi, v)) {
      error = std::string("\"") + key + "\" must be a whole number from " + std::to_string(lo) + " to " +
              std::to_string(hi);
      return false;
    }
    return true;
  };
  AttemptRecord r;
  int64_t level = 0;
  if (!integer("level", 1, 100000, level) || !integer("releaseStep", 0, kMaxStep, r.releaseStep) ||
      !integer("outcomeStep", 0, kMaxStep, r.outcomeStep))
    return false;
  r.level = static_cast<int>(level);
  if (j.contains("contentVersion") && j["contentVersion"].is_string()) r.contentVersion = j["contentVersion"];
  if (j.contains("fixedStep")) {
    const json& f = j["fixedStep"];
    const double step = f.is_number() ? f.get<double>() : 0.0;
    if (!(step >= 0.001 && step <= 1.0)) {
      error = "\"fixedStep\" must be seconds from 0.001 to 1";
      return false;
    }
    r.fixedStep = static_cast<float>(step);
  }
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
  const json& blocks = j["blocks"];
  // A stroke of no block is never released: such a replay could not end.
  if (blocks.empty() || blocks.size() > kMaxBlocks) {
    error = "\"blocks\" must hold 1 to " + std::to_string(kMaxBlocks) + " blocks";
    return false;
  }
  int64_t last = 0;
  for (const json& b : blocks) {
    Block k;
    if (!b.is_array() || b.size() != 3 || !coordinate(b[0], k.x) || !coordinate(b[1], k.y) ||
        !wholeIn(b[2], last, kMaxStep, k.step)) {
      error = "\"blocks\" must be [x, y, step] with x and y within " + std::to_string(int(kMaxCoordinate)) +
              " of the origin and steps in order up to " + std::to_string(kMaxStep);
      return false;
    }
    if (!r.blocks.empty() && std::hypot(k.x - r.blocks.back().x, k.y - r.blocks.back().y) < kMinBlockDistance) {
      error = "two consecutive blocks lie at one point";
      return false;
    }
    last = k.step;
    r.blocks.push_back(k);
  }
  if (r.releaseStep < last) {
    error = "the release must follow the last block";
    return false;
  }
  out = std::move(r);
  return true;
}

bool AttemptRecord::read(const std::string& path, AttemptRecord& out, std::string& error) {
  std::optional<std::string> text = host::io::readFile(path, &error, kMaxFileBytes);
  if (!text) return false;
  return fromJson(*text, out, error);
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

#include "host/input/script.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>

#include "host/core/engine.h"
#include "host/core/json.h"
#include "host/core/log.h"
#include "host/input/input.h"
#include "host/io/files.h"
#include "host/render/renderer.h"

namespace host::input {

bool wholeNumberIn(const nlohmann::json& j, int64_t least, int64_t most) {
  if (j.is_number_unsigned()) {
    const uint64_t v = j.get<uint64_t>();
    return most >= 0 && v <= static_cast<uint64_t>(most) && (least <= 0 || v >= static_cast<uint64_t>(least));
  }
  if (j.is_number_integer()) return j.get<int64_t>() >= least && j.get<int64_t>() <= most;
  return false;
}

std::string checkWaitBound(const nlohmann::json& s) {
  if (s.contains("timeout") && s.contains("seconds")) return "give \"timeout\" (frames) or \"seconds\", not both";
  if (s.contains("timeout") && !wholeNumberIn(s["timeout"], 1, std::numeric_limits<int>::max()))
    return "\"timeout\" must be a whole number of frames above 0";
  if (s.contains("seconds") && (!s["seconds"].is_number() || !std::isfinite(s["seconds"].get<double>()) ||
                                s["seconds"].get<double>() <= 0))
    return "\"seconds\" must be a number of seconds above 0";
  return "";
}

bool StepContext::waitExpired(std::string* within) const {
  if (step.contains("timeout")) {
    const int frames = step["timeout"].get<int>();
    if (within) *within = std::to_string(frames) + " frames";
    return frame + 1 >= frames;
  }
  const double limit = step.contains("seconds") ? step["seconds"].get<double>() : kWaitSeconds;
  if (within) {
    std::ostringstream text;
    text << limit << " s";
    *within = text.str();
  }
  return wallSeconds >= limit;
}

namespace {

double wallClockSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Kind {
  StepHandler handler;
  StepValidator validator;
};

bool finiteFloat(const nlohmann::json& j) { return j.is_number() && std::isfinite(j.get<float>()); }
bool isPoint(const nlohmann::json& j) {
  return j.is_array() && j.size() == 2 && finiteFloat(j[0]) && finiteFloat(j[1]);
}
Vec2 point(const nlohmann::json& j) { return Vec2(j[0].get<float>(), j[1].get<float>()); }

std::string needPoint(const nlohmann::json& step, const char* key) {
  return isPoint(step[key]) ? "" : std::string("\"") + key + "\" needs a point [x, y] in screen pixels";
}

void registerBuiltIns(std::map<std::string, Kind>& kinds) {
  kinds["frames"] = {[](StepContext& c) {
                       return c.frame + 1 >= c.step["frames"].get<int>() ? StepResult::Done : StepResult::Continue;
                     },
                     [](const nlohmann::json& s) -> std::string {
                       return wholeNumberIn(s["frames"], 1, std::numeric_limits<int>::max())
                                  ? ""
                                  : "\"frames\" needs a whole number of frames (1 or more)";
                     }};
  kinds["press"] = {[](StepContext& c) {
                      c.input.pressPointer(point(c.step["press"]));
                      return StepResult::Done;
                    },
                    [](const nlohmann::json& s) { return needPoint(s, "press"); }};
  kinds["move"] = {[](StepContext& c) {
                     c.input.movePointer(point(c.step["move"]));
                     return StepResult::Done;
                   },
                   [](const nlohmann::json& s) { return needPoint(s, "move"); }};
  kinds["release"] = {[](StepContext& c) {
                        c.input.releasePointer();
                        return StepResult::Done;
                      },
                      {}};
  // Press on the first point, one move a frame along the rest, release on the frame after the last.
  kinds["draw"] = {[](StepContext& c) {
                     const auto& pts = c.step["draw"];
                     const size_t f = size_t(c.frame);
                     if (f == 0) {
                       c.input.pressPointer(point(pts[0]));
                     } else if (f < pts.size()) {
                       c.input.movePointer(point(pts[f]));
                     } else {
                       c.input.releasePointer();
                       return StepResult::Done;
                     }
                     return StepResult::Continue;
                   },
                   [](const nlohmann::json& s) -> std::string {
                     const auto& p = s["draw"];
                     if (!p.is_array() || p.empty()) return "\"draw\" needs a list of points [[x, y], ...]";
                     for (auto& q : p)
                       if (!isPoint(q)) return "\"draw\" has an entry that is not a point [x, y]: " + q.dump();
                     return "";
                   }};
  kinds["screenshot"] = {[](StepContext& c) {
                           render::renderer().requestScreenshot(c.step["screenshot"].get<std::string>());
                           return StepResult::Done;
                         },
                         [](const nlohmann::json& s) -> std::string {
                           return s["screenshot"].is_string() && !s["screenshot"].get<std::string>().empty()
                                      ? ""
                                      : "\"screenshot\" needs a file name";
                         }};
  kinds["quit"] = {[](StepContext& c) {
                     const auto& q = c.step["quit"];
                     if (Engine* e = Engine::current()) e->quit(q.is_number_integer() ? q.get<int>() : 0);
                     return StepResult::Done;
                   },
                   [](const nlohmann::json& s) -> std::string {
                     return s["quit"].is_boolean() || wholeNumberIn(s["quit"], 0, 255)
                                ? ""
                                : "\"quit\" needs true or an exit code 0..255";
                   }};
  kinds["text"] = {[](StepContext& c) {
                     c.input.typeText(c.step["text"].get<std::string>());
                     return StepResult::Done;
                   },
                   [](const nlohmann::json& s) -> std::string {
                     return s["text"].is_string() ? "" : "\"text\" needs the text to type";
                   }};
  kinds["key"] = {[](StepContext& c) {
                    c.input.pressKey(keyFromName(c.step["key"].get<std::string>()));
                    return StepResult::Done;
                  },
                  [](const nlohmann::json& s) -> std::string {
                    return s["key"].is_string() && keyFromName(s["key"].get<std::string>()) != Key::Count
                               ? ""
                               : "\"key\" needs a key name (Backspace, Delete, Return, Escape, Tab, Left, Right, "
                                 "Up, Down, Home, End, W, A, S, D, Space)";
                  }};
  // {"axis": {"Vertical": 1}} holds the axis at 1 until {"axis": {"Vertical": null}}.
  kinds["axis"] = {[](StepContext& c) {
                     for (auto& [name, v] : c.step["axis"].items()) {
                       if (v.is_null())
                         c.input.clearAxisOverride(name);
                       else
                         c.input.setAxisOverride(name, v.get<float>());
                     }
                     return StepResult::Done;
                   },
                   [](const nlohmann::json& s) -> std::string {
                     if (!s["axis"].is_object()) return "\"axis\" needs an object of axis names and values";
                     for (auto& [n, v] : s["axis"].items())
                       if (!v.is_number() && !v.is_null()) return "axis \"" + n + "\" needs a number or null";
                     return "";
                   }};
  kinds["log"] = {[](StepContext& c) {
                    logInfo(c.step["log"].is_string() ? c.step["log"].get<std::string>() : c.step["log"].dump());
                    return StepResult::Done;
                  },
                  {}};
}

std::map<std::string, Kind>& registry() {
  static std::map<std::string, Kind> kinds = [] {
    std::map<std::string, Kind> k;
    registerBuiltIns(k);
    return k;
  }();
  return kinds;
}

// Step kinds are registered by every application that starts (engines may start on threads side by side) and read
// by every script's frame.
std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}

std::optional<Kind> findKind(const std::string& kind) {
  std::lock_guard lock(registryMutex());
  auto it = registry().find(kind);
  if (it == registry().end()) return std::nullopt;
  return it->second;
}

}  // namespace

void StepContext::fail(const std::string& message) {
  logError("script " + source + " step " + std::to_string(index + 1) + " (" + kind + "): " + message);
  failed = true;
  if (Engine* e = Engine::current()) e->quit(1);
}

void ScriptRunner::registerStep(const std::string& kind, StepHandler handler, StepValidator validator) {
  std::lock_guard lock(registryMutex());
  registry()[kind] = {std::move(handler), std::move(validator)};
}

bool ScriptRunner::hasStep(const std::string& kind) {
  std::lock_guard lock(registryMutex());
  return registry().count(kind) > 0;
}

std::vector<std::string> ScriptRunner::stepKinds() {
  std::vector<std::string> out;
  std::lock_guard lock(registryMutex());
  for (auto& [k, v] : registry()) out.push_back(k);
  return out;
}

std::unique_ptr<ScriptRunner> ScriptRunner::fromJson(std::string_view json, const std::string& sourceName) {
  nlohmann::json doc = host::json::parse(json);
  if (doc.is_discarded() || !doc.is_array()) {
    logError("script " + sourceName + ": not a JSON list of steps");
    return nullptr;
  }
  auto runner = std::make_unique<ScriptRunner>();
  runner->m_source = sourceName;
  for (size_t i = 0; i < doc.size(); ++i) {
    const auto& s = doc[i];
    const std::string where = "script " + sourceName + " step " + std::to_string(i + 1);
    if (!s.is_object()) {
      logError(where + ": a step is an object such as {\"frames\": 10}; found " + std::string(s.type_name()));
      return nullptr;
    }
    std::string kind;
    for (auto& [key, value] : s.items()) {
      if (!hasStep(key)) continue;
      if (!kind.empty()) {
        logError(where + ": names two kinds of step, \"" + kind + "\" and \"" + key + "\"");
        return nullptr;
      }
      kind = key;
    }
    if (kind.empty()) {
      std::string known;
      for (auto& k : stepKinds()) known += (known.empty() ? "" : ", ") + k;
      // The step's keys only: its values may be what a player types (a name, an identity number).
      std::string keys;
      for (auto& [key, value] : s.items()) keys += (keys.empty() ? "\"" : ", \"") + key + "\"";
      logError(where + ": no known kind of step among its keys " + (keys.empty() ? "(none)" : keys) +
               " (known: " + known + ")");
      return nullptr;
    }
    const std::optional<Kind> found = findKind(kind);
    if (found && found->validator) {
      const std::string problem = found->validator(s);
      if (!problem.empty()) {
        logError(where + " (" + kind + "): " + problem);
        return nullptr;
      }
    }
    runner->m_steps.push_back({s, kind});
  }
  return runner;
}

std::unique_ptr<ScriptRunner> ScriptRunner::fromFile(const std::string& path) {
  std::string why;
  const std::optional<std::string> text = io::readFile(path, &why, kMaxFileBytes);
  if (!text) {
    logError("script " + path + ": " + why);
    return nullptr;
  }
  return fromJson(*text, path);
}

void ScriptRunner::runFrame(InputSystem& input) {
  if (finished() || m_failed) return;
  const Step& step = m_steps[m_index];
  const std::optional<Kind> found = findKind(step.kind);
  StepResult r = StepResult::Done;
  if (found) {
    const double now = wallClockSeconds();
    if (m_frame == 0) m_stepStarted = now;
    StepContext ctx{input, step.json, step.kind, m_frame, m_index, m_state, m_source, m_failed};
    ctx.wallSeconds = now - m_stepStarted;
    r = found->handler(ctx);
  }
  if (r == StepResult::Done || m_failed) {
    ++m_index;
    m_frame = 0;
    m_state = nlohmann::json();
  } else {
    ++m_frame;
  }
}

}  // namespace host::input

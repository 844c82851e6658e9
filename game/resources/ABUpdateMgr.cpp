#include "game/resources/ABUpdateMgr.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <unordered_set>

#include "game/core/TextFill.h"
#include "game/resources/ABMgr.h"
#include "game/resources/DataConfigBase.h"
#include "game/resources/ResourceHost.h"
#include "host/content/pack.h"
#include "host/core/engine.h"
#include "host/core/json.h"
#include "host/core/log.h"
#include "host/io/data_dir.h"
#include "host/io/files.h"
#include "host/io/http.h"

namespace {

std::string trim(const std::string& text) { return std::string(table_text::Trim(text)); }

/// Megabytes with two decimals, as the prompt and the progress show them ("0.01", "2.35").
std::string megabytes(double mb) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", std::round(mb * 100.0) / 100.0);
  return buf;
}

host::io::HttpRef get(const std::string& url, host::Component* owner, double stall, uint64_t maxBytes) {
  host::io::HttpRequest request;
  request.url = url;
  // Only a transfer that stalls fails: a slow network still brings the music pack in, however long it takes.
  request.timeoutSeconds = 0;
  request.stallSeconds = stall;
  request.maxBodyBytes = maxBytes;
  return host::io::http().send(std::move(request), owner);
}

/// Why a transfer does not count as an answer: the network error, or the status of a non-2xx answer.
std::string failure(const host::io::HttpResult& r) { return r.isNetworkError() ? r.error : r.describe(); }

const char* kTitle = "提示";

// The catalogue work of a large catalogue takes far longer than a frame: it runs on a thread of its own while the
// frames go on (the browser build has no threads: there it runs in the frame that asks for its answer).
template <class F>
auto offMainThread(F work) {
#ifdef __EMSCRIPTEN__
  constexpr auto policy = std::launch::deferred;
#else
  constexpr auto policy = std::launch::async;
#endif
  return std::make_shared<decltype(std::async(policy, std::move(work)))>(std::async(policy, std::move(work)));
}

template <class T>
bool answered(const std::shared_ptr<std::future<T>>& job) {
  return job->wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
}

template <class T>
bool answered(const std::shared_future<T>& job) {
  return !job.valid() || job.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
}

// Writes `entries` as the local catalogue `file` (its folder made first); "" or why not.
std::string writeCatalogue(const std::vector<ABConfig>& entries, const std::string& folder, const std::string& file) {
  std::string error;
  if (!host::io::createFolders(folder, &error) ||
      !host::io::writeFile(file, ABUpdateMgr::CatalogueText(entries), &error))
    return error.empty() ? "cannot be written" : error;
  return "";
}

bool isFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

uint64_t ABUpdateMgr::PackByteLimit(const ABConfig& entry) {
  const double announced = std::isfinite(entry.size) && entry.size > 0 ? double(entry.size) * 1048576.0 * 1.1 : 0.0;
  const double limit = std::ceil(announced) + 65536.0;
  return limit >= double(host::content::kMaxPackBytes) ? host::content::kMaxPackBytes : uint64_t(limit);
}

void ABUpdateMgr::CheckUpdate(Action action, host::Component* pl) {
  LoadPath();
  if (!canUpdate) {
    if (action) action();
    return;
  }
  host::logInfo("检查更新!");
  pageLoading = host::Weak<host::Component>(pl);
  m_running = true;
  StartCheck(std::move(action));
}

void ABUpdateMgr::LoadPath() {
  const GameConfig& cfg = ResourceHost::config;
  const std::string folder = PlatFolder(cfg.plat);
  if (folder.empty()) return;
  canUpdate = true;
  std::string path = FillPlaceholders(cfg.bundleTable, {cfg.gameKey, folder, cfg.version});
  if (!path.empty() && path.back() != '/') path.push_back('/');
  webPath = path;
  ABMgr::Instance()->LoadAssetPath();
}

host::Component* ABUpdateMgr::host() const {
  host::Component* c = pageLoading.get();
  return c && c->activeAndEnabled() ? c : nullptr;
}

std::string ABUpdateMgr::localPath(const std::string& rel) const { return ABMgr::Instance()->abRootPath + rel; }

void ABUpdateMgr::StartCheck(Action action) {
  host::Component* runner = host();
  if (!runner) {
    host::logError("hotUpdate-->没有加载界面,无法更新");
    return;
  }
  runner->startRoutine(VersionStep(std::move(action)));
}

std::optional<std::vector<int>> ABUpdateMgr::ParseVersion(const std::string& text) {
  const std::string t = trim(text);
  std::vector<int> parts;
  size_t at = 0;
  while (parts.size() < 3) {
    size_t end = t.find('.', at);
    const std::string part = t.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (part.empty() || part.size() > 9 ||
        !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); }))
      return std::nullopt;
    parts.push_back(std::stoi(part));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  if (parts.size() < 3) return std::nullopt;
  return parts;
}

bool ABUpdateMgr::CheckUpdate(const std::string& curVer, const std::string& upVer) {
  const std::vector<int> zero{0, 0, 0};
  const std::vector<int> cur = ParseVersion(curVer).value_or(zero);
  const std::vector<int> up = ParseVersion(upVer).value_or(zero);
  const int a = cur[0], c = cur[1], e = cur[2];
  const int b = up[0], d = up[1], f = up[2];
  return a < b || (a == b && c < d) || (a == b && c == d && e <= f);
}

void ABUpdateMgr::AddToLoadList(const ABConfig& aBConfig) {
  if (m_listed.insert(aBConfig.abName).second) needDownloadABNames.push_back(aBConfig);
}

std::optional<std::vector<ABConfig>> ABUpdateMgr::ParseCatalogue(const std::string& text, const std::string& folder,
                                                                 std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<std::vector<ABConfig>> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::string why;
  const nlohmann::json doc = host::json::parse(text, &why);
  if (doc.is_discarded()) return fail("not JSON (" + why + ")");
  if (!doc.is_object()) return fail("not a JSON object");
  if (!doc.contains("keys") || !doc["keys"].is_array() || !doc.contains("values") || !doc["values"].is_array())
    return fail("\"keys\" and \"values\" must be arrays");
  const nlohmann::json& keys = doc["keys"];
  const nlohmann::json& values = doc["values"];
  std::vector<ABConfig> out;
  std::unordered_set<std::string> names;
  const size_t n = std::min(keys.size(), values.size());
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const nlohmann::json& k = keys[i];
    const nlohmann::json& v = values[i];
    const std::string at = "entry " + std::to_string(i);
    if (!k.is_string()) return fail(at + ": the key is not a text");
    if (!v.is_object() || !v.contains("path") || !v["path"].is_string() || !v.contains("crc") ||
        !v["crc"].is_number_unsigned() || v["crc"].get<uint64_t>() > 0xFFFFFFFFull || !v.contains("size") ||
        !v["size"].is_number() || v["size"].get<double>() < 0)
      return fail(at + ": needs a text \"path\", a 32-bit \"crc\" and a \"size\" of 0 or more");
    ABConfig c;
    c.abName = k.get<std::string>();
    c.path = v["path"].get<std::string>();
    c.crc = static_cast<uint32_t>(v["crc"].get<uint64_t>());
    c.size = v["size"].get<float>();
    if (!folder.empty()) {
      const std::optional<std::string> inside = host::io::pathInside(folder, c.path);
      const std::string norm = std::filesystem::path(c.path).lexically_normal().generic_string();
      if (c.path.empty() || !inside || norm == "." || norm.empty() || norm.back() == '/' || norm == "version.txt" ||
          norm == "UpdateData.json")
        return fail(at + ": the path \"" + c.path + "\" does not name a pack file inside the pack folder");
      // The loader looks for a pack under its name only: stored anywhere else it would never be found.
      if (c.path != c.abName)
        return fail(at + ": the path \"" + c.path + "\" is not where \"" + c.abName + "\" belongs");
      if (!names.insert(c.abName).second) return fail(at + ": \"" + c.abName + "\" is listed twice");
    }
    out.push_back(std::move(c));
  }
  return out;
}

std::string ABUpdateMgr::CatalogueText(const std::vector<ABConfig>& entries) {
  nlohmann::json keys = nlohmann::json::array();
  nlohmann::json values = nlohmann::json::array();
  for (const ABConfig& c : entries) {
    keys.push_back(c.abName);
    values.push_back({{"abName", c.abName}, {"path", c.path}, {"crc", c.crc}, {"size", c.size}});
  }
  nlohmann::ordered_json doc;
  doc["keys"] = std::move(keys);
  doc["values"] = std::move(values);
  return doc.dump(2) + "\n";
}

bool ABUpdateMgr::SaveCrc() {
  std::vector<ABConfig> entries;
  for (auto& [name, c] : oldConfigDic) entries.push_back(c);
  const std::string file = localPath(updateDataName);
  if (const std::string error = writeCatalogue(entries, ABMgr::Instance()->abRootPath, file); !error.empty()) {
    host::logError("hotUpdate-->" + file + " 写入失败:" + error);
    return false;
  }
  return true;
}

void ABUpdateMgr::SaveCrcLater(std::function<void(bool)> done) {
  host::Component* runner = host();
  if (!runner) {
    if (done) done(SaveCrc());
    return;
  }
  runner->startRoutine(WriteCatalogue(std::move(done)));
}

host::Routine ABUpdateMgr::WriteCatalogue(std::function<void(bool)> done) {
  // One write at a time, the latest last: after the one under way, with the entries as they are then.
  m_saveQueued = true;
  if (!answered(m_saving)) {
    host::Wait before = host::waitUntil([this] { return answered(m_saving); });
    co_await before;
  }
  m_saveQueued = false;
  std::vector<ABConfig> entries;
  entries.reserve(oldConfigDic.size());
  for (const auto& [name, c] : oldConfigDic) entries.push_back(c);
  const std::string file = localPath(updateDataName);
  std::shared_future<std::string> job =
      offMainThread([entries = std::move(entries), folder = ABMgr::Instance()->abRootPath, file] {
        return writeCatalogue(entries, folder, file);
      })->share();
  m_saving = job;
  host::Wait written = host::waitUntil([job] { return answered(job); });
  co_await written;
  const std::string error = job.get();
  if (!error.empty()) host::logError("hotUpdate-->" + file + " 写入失败:" + error);
  m_savedOk = error.empty();
  if (done) done(m_savedOk);
}

bool ABUpdateMgr::SaveVersion(const std::string& ver) {
  std::string error;
  const std::string file = localPath(versionName);
  // On a first boot with nothing to download the pack folder is not there yet.
  if (!host::io::createFolders(ABMgr::Instance()->abRootPath, &error) || !host::io::writeFile(file, ver, &error)) {
    host::logError("hotUpdate-->" + file + " 写入失败:" + error);
    return false;
  }
  host::logInfo("hotUpdate-->版本号更新:" + ver);
  return true;
}

void ABUpdateMgr::ShowTips(const std::string& title, const std::string& tips, const std::string& size, float val) {
  if (auto* view = dynamic_cast<UpdateView*>(pageLoading.get())) view->ShowTips(title, tips, size, val);
}

void ABUpdateMgr::ShowWindow(Ask kind, const std::string& titile, const std::string& tips, Action ok) {
  if (!showWindow) {
    host::logError("hotUpdate-->无法询问玩家: " + tips);  // nobody to ask: the update waits here
    return;
  }
  showWindow(kind, titile, tips, std::move(ok));
}

host::Routine ABUpdateMgr::VersionStep(Action action) {
  ShowTips("正在拉取版本号...", "", "", 0);
  host::io::HttpRef request = get(webPath + versionName, host(), stallSeconds, kMaxVersionBytes);
  co_await request;
  const host::io::HttpResult& result = request->result();
  if (result.outcome == host::io::HttpOutcome::Cancelled) co_return;
  const std::string remote = trim(result.text());
  if (!result.ok() || !ParseVersion(remote)) {
    const std::string why = !result.ok() ? failure(result) : "\"" + remote + "\" is not a version";
    host::logError("hotUpdate-->版本号拉去失败:" + why);
    ShowWindow(Ask::Retry, kTitle, "版本号获取失败!,是否重试!", [this, action] { StartCheck(action); });
    co_return;
  }
  newVersion = remote;
  const std::string localFile = localPath(versionName);
  if (std::optional<std::string> local = host::io::readFile(localFile, nullptr, kMaxVersionBytes)) {
    host::logInfo("版本比较:" + trim(*local) + "/" + newVersion);
    if (!CheckUpdate(*local, newVersion)) {
      Finish(action);
      co_return;
    }
    host::logInfo("需要跟新!");
  } else {
    host::logInfo("本地没有初始版本:" + newVersion);
  }
  if (host::Component* runner = host()) runner->startRoutine(CatalogueStep(action));
}

ABUpdateMgr::Comparison ABUpdateMgr::Compare(const std::string& remoteText, const std::string& folder,
                                              const std::string& localCatalogue) {
  Comparison out;
  out.remote = ParseCatalogue(remoteText, folder, &out.error);
  if (!out.remote) return out;
  bool haveLocal = false;
  if (std::optional<std::string> text = host::io::readFile(localCatalogue, nullptr, kMaxCatalogueBytes)) {
    if (std::optional<std::vector<ABConfig>> local = ParseCatalogue(*text, "", &out.localError)) {
      haveLocal = true;
      for (ABConfig& c : *local) {
        // Only what is where the loader looks counts as held.
        const std::optional<std::string> file = host::io::pathInside(folder, c.path);
        if (c.path != c.abName || !file || !isFile(*file)) {
          ++out.dropped;
          continue;
        }
        std::string name = c.abName;
        out.local.insert_or_assign(std::move(name), std::move(c));
      }
    }
  }
  for (const ABConfig& c : *out.remote) {
    auto it = out.local.find(c.abName);
    if (!haveLocal || it == out.local.end() || it->second.crc != c.crc) {
      out.toFetch.push_back(c);
      out.listed.insert(c.abName);
      out.megabytes += c.size;
    }
  }
  return out;
}

std::string ABUpdateMgr::InstallProblem(const std::string& folder, const std::string& version,
                                        const std::vector<std::string>& recorded, std::string* culprit) {
  std::string ignored;
  std::string& bad = culprit ? *culprit : ignored;
  bad = version;
  const std::unordered_set<std::string> held(recorded.begin(), recorded.end());
  const std::string manifestFile = folder + version;
  if (!held.contains(version)) return "the manifest pack \"" + version + "\" is not in the catalogue";
  std::string error;
  std::shared_ptr<host::content::Pack> pack = host::content::readPack(manifestFile, &error);
  std::shared_ptr<host::content::Manifest> manifest =
      pack ? std::dynamic_pointer_cast<host::content::Manifest>(pack->loadAsset(host::content::kManifestAssetName))
           : nullptr;
  if (!manifest) return "the manifest pack " + manifestFile + " does not load" + (error.empty() ? "" : " (" + error + ")");
  std::unordered_set<std::string> checked;
  auto check = [&](const std::string& name) -> std::string {
    if (!checked.insert(name).second) return "";
    bad = name;
    if (!held.contains(name)) return "\"" + name + "\" is not in the catalogue";
    const std::optional<std::string> file = host::io::pathInside(folder, name);
    if (!file || !isFile(*file)) return "\"" + name + "\" is not in " + folder;
    return "";
  };
  for (const auto& [name, deps] : manifest->packs()) {
    if (std::string why = check(name); !why.empty()) return why;
    for (const std::string& dep : deps)
      if (std::string why = check(dep); !why.empty()) return why;
  }
  bad.clear();
  return "";
}

host::Routine ABUpdateMgr::CatalogueStep(Action action) {
  needDownloadABNames.clear();
  m_listed.clear();
  host::io::HttpRef request = get(webPath + updateDataName, host(), stallSeconds, kMaxCatalogueBytes);
  co_await request;
  const host::io::HttpResult& result = request->result();
  if (result.outcome == host::io::HttpOutcome::Cancelled) co_return;
  Comparison work;
  std::shared_ptr<std::future<Comparison>> job;
  if (result.ok())
    job = offMainThread([text = result.text(), folder = ABMgr::Instance()->abRootPath,
                         file = localPath(updateDataName)] { return Compare(text, folder, file); });
  else
    work.error = failure(result);
  if (job) {
    host::Wait answer = host::waitUntil([job] { return answered(job); });
    co_await answer;
    work = job->get();
  }
  if (!work.remote) {
    host::logError("hotUpdate-->热更列表拉取失败:" + work.error);
    ShowWindow(Ask::Retry, kTitle, "热更列表获取失败!,是否重试!", [this, action] { StartCheck(action); });
    co_return;
  }
  if (!work.localError.empty()) host::logError("hotUpdate-->本地热更列表无法读取,全部重新下载:" + work.localError);
  if (work.dropped > 0)
    host::logError("hotUpdate-->本地热更列表有" + std::to_string(work.dropped) + "个包不在原处,重新下载");
  oldConfigDic = std::move(work.local);
  needDownloadABNames = std::move(work.toFetch);
  m_listed = std::move(work.listed);
  if (needDownloadABNames.empty()) {
    // Every pack is in. A run cut off between the last catalogue write and the version write left the version
    // behind: Complete writes it, or every later boot would fetch the catalogue again and never record the install.
    if (host::Component* runner = host()) runner->startRoutine(Complete(action, work.dropped > 0));
    co_return;
  }
  const double sum = work.megabytes;
  host::logInfo(" hotUpdate-- >需要下载:" + std::to_string(needDownloadABNames.size()));
  const std::string rounded = megabytes(sum);
  const std::string message = FillPlaceholders("需要下载{0}M热更文件,是否下载?", {rounded});
  ShowWindow(Ask::Download, kTitle, message, [this, action, rounded] {
    downCount = static_cast<int32_t>(needDownloadABNames.size());
    downSize = std::stof(rounded);
    curDownCount = 0;
    curDownSize = 0;
    curSaveSize = 0;
    m_failed.clear();
    ShowTips("正在下载:", "0/" + std::to_string(downCount), "0.00M/" + megabytes(downSize), 0);
    StartLoadAb(action);
  });
}

void ABUpdateMgr::StartLoadAb(Action action) {
  host::Component* runner = host();
  if (!runner) return;
  size_t listed = needDownloadABNames.size();
  while (curIeCount < maxIeCount && listed-- > 0) runner->startRoutine(Download(action));
}

bool ABUpdateMgr::StoreLocally(const ABConfig& entry, const std::string& pack, const std::string& manifest,
                               std::string* error) {
  const std::optional<std::string> file = host::io::pathInside(ABMgr::Instance()->abRootPath, entry.path);
  if (!file) {
    *error = "the path leaves the pack folder";
    return false;
  }
  // The folder the files go into is the one the pack's own path names (ui/ for ui/pagegame.ab).
  const std::string folder = std::filesystem::path(*file).parent_path().string();
  return host::io::createFolders(folder, error) && host::io::writeFile(*file + ".manifest", manifest, error) &&
         host::io::writeFile(*file, pack, error);
}

host::Routine ABUpdateMgr::Download(Action action) {
  if (curIeCount >= maxIeCount || needDownloadABNames.empty()) co_return;
  ++curIeCount;
  const ABConfig entry = needDownloadABNames.front();
  needDownloadABNames.pop_front();
  m_listed.erase(entry.abName);

  host::io::HttpRef packRequest = get(webPath + entry.path, host(), stallSeconds, PackByteLimit(entry));
  co_await packRequest;
  const host::io::HttpResult& pack = packRequest->result();
  if (pack.outcome == host::io::HttpOutcome::Cancelled) co_return;
  if (!pack.ok()) {
    host::logError(" hotUpdate-- >" + entry.abName + "下载失败:" + failure(pack));
    DownloadFailed(entry, action);
    co_return;
  }
  const uint32_t crc = host::content::crc32Of(pack.body);
  if (crc != entry.crc) {
    host::logError(" hotUpdate-- >" + entry.abName + "下载失败:CRC " + std::to_string(crc) +
                   " != " + std::to_string(entry.crc));
    DownloadFailed(entry, action);
    co_return;
  }
  host::io::HttpRef manifestRequest = get(webPath + entry.path + ".manifest", host(), stallSeconds, kMaxManifestBytes);
  co_await manifestRequest;
  const host::io::HttpResult& manifest = manifestRequest->result();
  if (manifest.outcome == host::io::HttpOutcome::Cancelled) co_return;
  if (!manifest.ok()) {
    host::logError(" hotUpdate-- >mainFest:" + entry.abName + "下载失败:" + failure(manifest));
    DownloadFailed(entry, action);
    co_return;
  }
  std::string error;
  if (!StoreLocally(entry, pack.body, manifest.body, &error)) {
    host::logError(" hotUpdate-- >" + entry.abName + "写入失败:" + error);
    DownloadFailed(entry, action);
    co_return;
  }
  oldConfigDic[entry.abName] = entry;
  curSaveSize += entry.size;
  if (curSaveSize >= maxSaveCrcCount) {
    curSaveSize = 0;
    if (!m_saveQueued) SaveCrcLater();  // one already waiting takes this pack in too
  }
  ++curDownCount;
  curDownSize += entry.size;
  ShowTips("正在下载:", std::to_string(curDownCount) + "/" + std::to_string(downCount),
           megabytes(curDownSize) + "M/" + megabytes(downSize) + "M",
           downCount > 0 ? static_cast<float>(curDownCount) / static_cast<float>(downCount) : 1.0f);
  --curIeCount;
  DownloadDone(action);
}

void ABUpdateMgr::DownloadFailed(const ABConfig& entry, Action action) {
  // The pack keeps its slot until the player answers. A box already up for other failed packs stands for this one
  // too: its OK queues every pack that failed by then.
  const bool boxUp = !m_failed.empty();
  m_failed.push_back(entry);
  if (boxUp) return;
  ShowWindow(Ask::Retry, kTitle, "文件下载失败!,请重试!", [this, action] {
    std::vector<ABConfig> failed = std::move(m_failed);
    m_failed.clear();
    for (const ABConfig& c : failed) AddToLoadList(c);
    curIeCount -= static_cast<int32_t>(failed.size());
    DownloadDone(action);
  });
}

void ABUpdateMgr::DownloadDone(Action action) {
  if (needDownloadABNames.empty() && curIeCount == 0) {
    host::logInfo(" hotUpdate-- >assetBundle下载完成!");
    if (host::Component* runner = host()) runner->startRoutine(Complete(action, true));
  } else if (!needDownloadABNames.empty()) {
    StartLoadAb(action);
  }
}

host::Routine ABUpdateMgr::Complete(Action action, bool saveCatalogue) {
  std::vector<std::string> recorded;
  recorded.reserve(oldConfigDic.size());
  for (const auto& [name, c] : oldConfigDic) recorded.push_back(name);
  using Problem = std::pair<std::string, std::string>;  // why, and the pack at fault
  std::shared_ptr<std::future<Problem>> job =
      offMainThread([folder = ABMgr::Instance()->abRootPath, version = ResourceHost::config->version,
                     recorded = std::move(recorded)] {
        Problem p;
        p.first = InstallProblem(folder, version, recorded, &p.second);
        return p;
      });
  host::Wait answer = host::waitUntil([job] { return answered(job); });
  co_await answer;
  const auto [problem, culprit] = job->get();
  if (!problem.empty()) {
    // The rest of what the catalogue records is on the device: keep it, so a retry fetches only what is missing or
    // unreadable (a recorded pack at fault is no longer claimed). The version stays old: the content is not whole,
    // and the next boot compares again.
    host::logError("hotUpdate-->热更后的包不全:" + problem);
    if (oldConfigDic.erase(culprit) > 0) saveCatalogue = true;
    if (saveCatalogue) {
      host::Routine write = WriteCatalogue({});
      co_await write;
    }
    ShowWindow(Ask::Retry, kTitle, "热更列表获取失败!,是否重试!", [this, action] { StartCheck(action); });
    co_return;
  }
  if (saveCatalogue) {
    // Off the main thread (after a checkpoint still under way), so a large catalogue holds no frame up.
    host::Routine write = WriteCatalogue({});
    co_await write;
  }
  if (saveCatalogue && !m_savedOk) {
    // The packs are in but not on record: the next boot looks again. Ask now rather than boot on a half state.
    ShowWindow(Ask::Retry, kTitle, "文件下载失败!,请重试!", [this, action] { DownloadDone(action); });
    co_return;
  }
  const std::optional<std::string> local = host::io::readFile(localPath(versionName), nullptr, kMaxVersionBytes);
  if ((!local || trim(*local) != newVersion) && !SaveVersion(newVersion)) {
    // Not on record: the update has not succeeded. Ask, as after a failed download.
    ShowWindow(Ask::Retry, kTitle, "文件下载失败!,请重试!", [this, action] { StartCheck(action); });
    co_return;
  }
  Finish(action);
}

void ABUpdateMgr::Finish(Action action) {
  m_running = false;
  // Whatever the pack loader read before the update would pin old content for the rest of the run.
  ABMgr::Instance()->ForgetLoaded();
  if (action) action();
}

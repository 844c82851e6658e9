#include "game/resources/ConfigMgr.h"

#include <cctype>

#include "game/core/TextFill.h"
#include "game/resources/ConstantDataMgr.h"
#include "game/resources/ResourceHost.h"
#include "host/content/library.h"
#include "host/core/engine.h"
#include "host/core/json.h"
#include "host/core/log.h"
#include "host/io/http.h"

namespace {

/// The platform's name as remote paths write it.
std::string lowerPlatName(Plat plat) {
  std::string name = PlatName(plat);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

/// The build settings, as the game flow controller handed them to the resource managers.
const GameConfig& buildSettings() { return ResourceHost::config; }

/// The component the loaders run on (the game flow controller), when it is alive.
host::Component* routineHost() {
  host::Component* c = ResourceHost::routines.get();
  return c && c->activeAndEnabled() ? c : nullptr;
}

}  // namespace

void ConfigMgr::Init() {
  if (isInit) return;
  isInit = true;
  SetConfigPath();
  ConfigMap();
}

void ConfigMgr::SetConfigPath() {
  const GameConfig& config = buildSettings();
  if (config.plat == Plat::Win) {
    configPlatPath = jsonPath;
  } else {
    configPlatPath =
        FillPlaceholders(config.configTable, {config.gameKey, lowerPlatName(config.plat), config.version}) + "{0}.json";
  }
  host::logInfo("配置路径:" + *configPlatPath);
}

void ConfigMgr::ConfigMap() {
  configTableDatas.push_back(std::make_shared<ConfigTableData>(
      "constant", [](const nlohmann::json& doc) { ConstantDataMgr::Instance()->InitJson(doc); }));
}

std::string ConfigMgr::TablePath(const std::string& tName) const { return FillPlaceholders(*configPlatPath, {tName}); }

void ConfigMgr::LoadConfig(Action action) {
  if (isLoad) {
    if (action) action();
    return;
  }
  isLoad = true;
  curConfigTableDatas.assign(configTableDatas.begin(), configTableDatas.end());
  curCol = 0;
  ToLoadConfig(std::move(action));
}

void ConfigMgr::ToLoadConfig(Action action) {
  host::Component* runner = routineHost();
  if (!runner) {
    host::logError("配置表无法加载: 没有运行中的GameMgr");
    return;
  }
  // Each loader takes its table off the queue before its first wait, so this ends once every table has a loader
  // or every slot is taken.
  while (curCol < maxCol && !curConfigTableDatas.empty()) {
    ++curCol;
    runner->startRoutine(Loader(action));
  }
}

host::Routine ConfigMgr::Loader(Action action) {
  if (curConfigTableDatas.empty()) {
    LoaderDone(action);
    co_return;
  }
  TableRef table = curConfigTableDatas.front();
  curConfigTableDatas.pop_front();
  const std::string path = TablePath(table->tName);

  if (buildSettings().plat == Plat::Win) {
    co_await host::waitFrame();
    std::optional<std::string> text = host::content::resources().text(path);
    if (!text) host::logError("配置表不存在:" + path);
    SerConfig(*table, text.value_or("[]"));
    LoaderDone(action);
    co_return;
  }

  host::io::HttpRequest get;
  get.url = path;
  get.maxBodyBytes = kMaxTableBytes;
  host::io::HttpRef request = host::io::http().send(std::move(get), routineHost());
  co_await request;
  const host::io::HttpResult& result = request->result();
  if (result.outcome == host::io::HttpOutcome::Cancelled) co_return;
  if (!result.ok()) {
    const std::string error = result.isNetworkError() ? result.error : result.describe();
    AskRetry(table, action, error, path);
    co_return;
  }
  SerConfig(*table, result.text());
  LoaderDone(action);
}

void ConfigMgr::AskRetry(TableRef table, Action action, const std::string& error, const std::string& url) {
  host::logError("网络请求失败:" + error + "/url:" + url);
  Choice retry = [this, table, action] {
    curConfigTableDatas.push_back(table);
    LoaderDone(action);
  };
  Choice quit = [] {
    if (host::Engine* e = host::Engine::current()) e->quit(0);
  };
  if (!askRetry) {
    host::logError("配置表重试无人询问");  // nobody to ask: the boot stays here
    return;
  }
  askRetry("提示", "网络问题,请检查网络!", std::move(retry), std::move(quit));
}

void ConfigMgr::LoaderDone(Action action) {
  --curCol;
  if (!curConfigTableDatas.empty())
    ToLoadConfig(std::move(action));
  else if (curCol == 0 && action)
    action();
}

void ConfigMgr::SerConfig(ConfigTableData& table, const std::string& text) {
  nlohmann::json doc = host::json::parse(text);
  if (doc.is_discarded()) {
    host::logError("配置表格式错误:" + table.tName);
    doc = nlohmann::json::array();
  }
  table.data = std::move(doc);
  table.DoLoad();
}

void ConfigMgr::ResetForTests() {
  isLoad = false;
  configPlatPath->clear();
  ConfigMgr* mgr = Instance();
  mgr->isInit = false;
  mgr->configTableDatas.clear();
  mgr->curConfigTableDatas.clear();
  mgr->curCol = 0;
}

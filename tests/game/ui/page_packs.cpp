#include "page_packs.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <thread>

#include "game/resources/ABMgr.h"
#include "game/resources/LoadMgr.h"
#include "game/resources/ResourceHost.h"
#include "game/ui/PageSchemas.h"
#include "host/content/library.h"
#include "host/content/schema.h"
#include "host/ui/rect.h"
#include "host/ui/schemas.h"
#include "tests/support/build_paths.h"
#include "tests/support/built_packs.h"
#include "tools/pack/builder.h"
#include "tests/support/wait.h"

namespace {

const char* kVersion = "1.0.1";
const char* kGameKey = "pagetst";

// Removes the packed pages when the process ends.
struct PackedDir {
  std::string path;
  ~PackedDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// Packs the test pages once per process; answers the output folder.
const std::string& packedPages() {
  static const PackedDir out{[] {
    host::ui::registerSchemas();
    RegisterPageSchemas();
    host::content::schemas().add<RecordingPage>("RecordingPage").inherit("PageBase");
    std::string dir = (std::filesystem::temp_directory_path() / ("inkway-pages-" + std::to_string(getpid()))).string();
    inkway::pack::BuildOptions o;
    o.contentDir = INKWAY_TEST_PAGES;
    o.outDir = dir;
    o.plat = "Android";
    o.version = kVersion;
    o.gameKey = kGameKey;
    inkway::pack::BuildReport report;
    EXPECT_TRUE(inkway::pack::build(o, report)) << (report.errors.empty() ? "" : report.errors.front());
    return dir;
  }()};
  return out.path;
}

}  // namespace

std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

void RecordingPage::note(const std::string& hook) { journal().push_back(node()->name() + "." + hook); }
void RecordingPage::PageInit() { note("PageInit"); }
void RecordingPage::PagePreload(CallBack cb) {
  note("PagePreload");
  PageBase::PagePreload(std::move(cb));
}
void RecordingPage::AddListenner() { note("AddListenner"); }
void RecordingPage::RemoveListenner() { note("RemoveListenner"); }
void RecordingPage::PageOpen(const PageParams& params) {
  PageBase::PageOpen(params);
  note("PageOpen");
  lastParams = params;
}
void RecordingPage::DelayOpen(CallBack cb) {
  note("DelayOpen");
  PageBase::DelayOpen(std::move(cb));
}
void RecordingPage::PageOpenTweenOver(const PageParams& params) {
  note("PageOpenTweenOver");
  PageBase::PageOpenTweenOver(params);
}
void RecordingPage::DelayClose(CallBack cb) {
  note("DelayClose");
  PageBase::DelayClose(std::move(cb));
}
void RecordingPage::HightPageOpen(UIType type) { note("HightPageOpen:" + ToString(type)); }
void RecordingPage::HightPageClose(UIType type) { note("HightPageClose:" + ToString(type)); }
void RecordingPage::PageClose() {
  note("PageClose");
  PageBase::PageClose();
}
void RecordingPage::PageDes() {
  note("PageDes");
  PageBase::PageDes();
}

PagePacks::PagePacks() {
  const std::string& out = packedPages();
  journal().clear();
  LoadMgr::ResetForTests();
  ABMgr::ResetForTests();
  host::content::packLibrary().clear();
  host::content::setResourcesRoot(out + "/resources");
  ResourceHost::config->useHotPath = true;
  ResourceHost::config->version = kVersion;
  ResourceHost::config->plat = Plat::Android;
  ABMgr::Instance()->abRootPath = inkway_test::storagePacks(std::filesystem::path(out) / "cdn", kGameKey, kVersion).string() + "/";

  host::Node* root = engine.createNode("PageRoot");
  host::ui::rectOf(*root).setSize({750, 1334});
  mgr = root->addComponent<MainGuiMgr>();
  ResourceHost::routines = host::Weak<host::Component>(mgr);
  mgr->Init();
  mask = root->createChild("maskPanel");
  mgr->maskPanel = host::Weak<host::Node>(mask);
}

PagePacks::~PagePacks() {
  // Leave nothing of the test pages behind: a later fixture of the same process that opens a page by the same name
  // must get the build's own pack, not the test page kept in the pack library.
  host::content::setResourcesRoot("");
  LoadMgr::ResetForTests();
  ABMgr::ResetForTests();
  host::content::packLibrary().clear();
}

void PagePacks::settle(UIType type) {
  // Pack files are read on a worker thread: while a read is out, give it a moment between frames.
  inkway_test::runUntil(
      [&] {
        if (host::content::pendingPackReads() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine.runFrame();
      },
      [&] { return !mgr->HasInOpen(type); });
  EXPECT_FALSE(mgr->HasInOpen(type)) << ToString(type) << " is still in transition";
}

void PagePacks::open(UIType type, CallBack cb, PageParams params) {
  mgr->OpenUI(type, std::move(cb), std::move(params));
  settle(type);
}

std::vector<std::string> PagePacks::drawn() const {
  std::vector<std::string> names;
  for (const auto& child : mgr->node()->children())
    if (child->activeSelf() && child.get() != mask) names.push_back(child->name());
  return names;
}

#include "game/ui/PageReady.h"

#include "game/audio/MusicName.h"
#include "game/audio/SoundMgr.h"
#include "game/flow/GameMgr.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageButtons.h"

namespace {
void open(UIType type) {
  if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->OpenUI(type);
}
}  // namespace

PageReady::PageReady() { AddAction("ShiLing", [this] { ShiLing(); }); }

void PageReady::PageInit() {
  OnClick(m_start, this, [this] { ClickToStart(); });
  OnClick(m_setting, this, [] { open(UIType::PageSetting); });
  OnClick(m_tools, this, [] { open(UIType::PageTools); });
  OnClick(m_btnselect, this, [this] { ClicktoSelect(); });
}

void PageReady::PageOpen(const PageParams& params) {
  PageBase::PageOpen(params);
  if (SoundMgr* sound = SoundMgr::Instance()) sound->PlayMusic(MusicName::bgm, true);
}

void PageReady::PageClose() { PageBase::PageClose(); }

void PageReady::ClickToStart() {
  GameMgr* flow = GameMgr::Instance();
  // A level the game does not have costs nothing: asked before the stamina.
  if (!flow || !flow->CheckLevel(0) || !flow->checkStrength()) return;
  flow->GameStart({}, 0);
}

void PageReady::ClicktoSelect() { open(UIType::PageSelectLevel); }

void PageReady::ShiLing() { open(UIType::PageAge); }

#include "game/ads/AdDisplayer.h"

#include "game/ads/AdPackage.h"
#include "host/core/engine.h"
#include "host/core/node.h"

namespace {

using Handler = EventCallBack<AdNetwork, AdPlacement>;

// Removes every occurrence of `h` from `slot`.
void removeAll(AdEvent& slot, const Handler& h) {
  for (size_t n = slot.size(); n > 0; --n) slot -= h;
}

}  // namespace

// ---- AdCallback ----------------------------------------------------------------------------------------------

void AdCallback::operator+=(Handler h) {
  if (!m_handlers) m_handlers.emplace();
  m_handlers->push_back(std::move(h));
}

void AdCallback::operator-=(const Handler& h) {
  if (!m_handlers) return;
  for (size_t i = m_handlers->size(); i-- > 0;)
    if ((*m_handlers)[i] == h) {
      m_handlers->erase(m_handlers->begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  if (m_handlers->empty()) m_handlers.reset();
}

void AdCallback::FireOnce() {
  if (!m_handlers) return;
  std::vector<Handler> handlers = std::move(*m_handlers);
  m_handlers.reset();
  for (const Handler& h : handlers) h();
}

// ---- AdDisplayer ---------------------------------------------------------------------------------------------

void AdDisplayer::onCreated() {
  if (AdDisplayer* live = Instance.get(); live && live != this && !live->destroyRequested()) {
    node()->destroy();
    return;
  }
  Instance = this;
  m_registered = true;
  host::engine().markPersistent(node());
  AdPackage::Initialize();
  // The full-screen and opening callbacks follow the package's events, so that a caller who sets them hears back.
  AdPackage::FullScreenAdCompleted += Handler::Bind(this, &AdDisplayer::OnFullScreenAdComplete);
  AdPackage::OpeningAdCompleted += Handler::Bind(this, &AdDisplayer::OnOpeningAdComplete);
}

void AdDisplayer::onDestroyed() {
  if (!m_registered) return;
  UnsubscribeRewarded();
  removeAll(AdPackage::FullScreenAdCompleted, Handler::Bind(this, &AdDisplayer::OnFullScreenAdComplete));
  removeAll(AdPackage::OpeningAdCompleted, Handler::Bind(this, &AdDisplayer::OnOpeningAdComplete));
}

void AdDisplayer::ShowBanner() {
  if (AdState) AdPackage::ShowBannerAd(bannerAdPosition);
}

void AdDisplayer::HideBannerAd() { AdPackage::HideBannerAd(); }

void AdDisplayer::DestroyBannerAd() { AdPackage::DestroyBannerAd(); }

void AdDisplayer::LoadInterstitialAd() { AdPackage::LoadInterstitialAd(false); }

bool AdDisplayer::ShowInterstitialAd() {
  if (!AdState || !showInterstitialAd || AdPackage::IsAdRemoved() || !AdPackage::IsInterstitialAdReady()) return false;
  startRoutine(DelayShowInterstitialAd(showInterstitialDelay));
  return true;
}

bool AdDisplayer::ShowInterstitialAdWithGameOverCount() {
  if (!AdState || !showInterstitialAd || AdPackage::IsAdRemoved()) return false;
  ++gameCount;
  if (gameCount < gamesPerInterstitial || !AdPackage::IsInterstitialAdReady()) return false;
  startRoutine(DelayShowInterstitialAd(showInterstitialDelay));
  gameCount = 0;
  return true;
}

host::Routine AdDisplayer::DelayShowInterstitialAd(float delay) {
  if (delay > 0) co_await host::waitSeconds(delay);
  AdPackage::ShowInterstitialAd();
}

void AdDisplayer::LoadRewardedAd() { AdPackage::LoadRewardedAd(false); }

bool AdDisplayer::CanShowRewardedAd() { return AdState && AdPackage::IsRewardedAdReady(); }

void AdDisplayer::UnsubscribeRewarded() {
  removeAll(AdPackage::RewardedAdCompleted, Handler::Bind(this, &AdDisplayer::OnCompleteRewardedAdToRecoverLostGame));
  removeAll(AdPackage::RewardedAdCompleted, Handler::Bind(this, &AdDisplayer::OnCompleteRewardedAdToEarnReward));
  removeAll(AdPackage::RewardedAdSkipped, Handler::Bind(this, &AdDisplayer::OnSkipRewardedAd));
}

void AdDisplayer::ShowRewardedFor(void (AdDisplayer::*completion)(AdNetwork, AdPlacement)) {
  if (!AdState || !CanShowRewardedAd()) return;
  // A request that was never answered must not stay subscribed beside this one.
  UnsubscribeRewarded();
  AdPackage::RewardedAdCompleted += Handler::Bind(this, completion);
  AdPackage::RewardedAdSkipped += Handler::Bind(this, &AdDisplayer::OnSkipRewardedAd);
  AdPackage::ShowRewardedAd();
}

void AdDisplayer::ShowRewardedAdToRecoverLostGame() {
  ShowRewardedFor(&AdDisplayer::OnCompleteRewardedAdToRecoverLostGame);
}

void AdDisplayer::ShowAdGetRewardedOnAd() { ShowRewardedFor(&AdDisplayer::OnCompleteRewardedAdToEarnReward); }

void AdDisplayer::LoadFullScreenAd() { AdPackage::LoadFullScreenAd(); }

void AdDisplayer::ShowFullScreen() {
  if (AdState) AdPackage::ShowFullScreenAd();
}

void AdDisplayer::LoadOpeningAd() { AdPackage::LoadOpeningAd(); }

void AdDisplayer::ShowOpeningAd() {
  if (AdState) AdPackage::ShowOpeningAd();
}

void AdDisplayer::OnCompleteRewardedAdToRecoverLostGame(AdNetwork, AdPlacement) {
  removeAll(AdPackage::RewardedAdCompleted, Handler::Bind(this, &AdDisplayer::OnCompleteRewardedAdToRecoverLostGame));
  removeAll(AdPackage::RewardedAdSkipped, Handler::Bind(this, &AdDisplayer::OnSkipRewardedAd));
  completeRewardedAdToRecoverLostGame->FireOnce();
}

void AdDisplayer::OnCompleteRewardedAdToEarnReward(AdNetwork, AdPlacement) {
  removeAll(AdPackage::RewardedAdCompleted, Handler::Bind(this, &AdDisplayer::OnCompleteRewardedAdToEarnReward));
  removeAll(AdPackage::RewardedAdSkipped, Handler::Bind(this, &AdDisplayer::OnSkipRewardedAd));
  completeRewardedAdToEarnReward->FireOnce();
}

void AdDisplayer::OnSkipRewardedAd(AdNetwork, AdPlacement) {
  UnsubscribeRewarded();
  skipRewardedAd->FireOnce();
}

void AdDisplayer::OnFullScreenAdComplete(AdNetwork, AdPlacement) { actOnFullScreenAdCompltet->FireOnce(); }

void AdDisplayer::OnOpeningAdComplete(AdNetwork, AdPlacement) { actOnOpeningAdComplete->FireOnce(); }

void AdDisplayer::ResetForTests() {
  Instance = nullptr;
  AdState = true;
  showInterstitialAd = true;
  gamesPerInterstitial = 3;
  gameCount = 0;
  for (AdCallback* c : {&*completeRewardedAdToRecoverLostGame, &*completeRewardedAdToEarnReward, &*skipRewardedAd,
                        &*actOnFullScreenAdCompltet, &*actOnOpeningAdComplete})
    c->Clear();
}

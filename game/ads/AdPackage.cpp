#include "game/ads/AdPackage.h"

#include "game/ads/AdGroMoreClientlmpl.h"
#include "game/ads/AdSettings.h"
#include "game/ads/HouseAdsClient.h"
#include "host/core/log.h"
#include "host/core/context.h"

namespace {

struct Forwarders {
  AdClient* client = nullptr;
  AdEvent::Callback interstitial, rewarded, skipped, fullScreen, opening;
};

std::vector<Forwarders>& forwarders() {
  static host::PerEngine<std::vector<Forwarders>> list;
  return *list;
}

bool autoLoad() { return Main_Settings::Advertising().autoLoadDefaultAds; }

}  // namespace

void AdPackage::Forward(AdClient* client) {
  Forwarders f;
  f.client = client;
  f.interstitial = client->InterstitialAdCompleted += [](AdNetwork n, AdPlacement p) {
    InterstitialAdCompleted->Raise(n, p);
    if (autoLoad()) LoadInterstitialAd(true);
  };
  f.rewarded = client->RewardedAdCompleted += [](AdNetwork n, AdPlacement p) {
    RewardedAdCompleted->Raise(n, p);
    if (autoLoad()) LoadRewardedAd(true);
  };
  f.skipped = client->RewardedAdSkipped += [](AdNetwork n, AdPlacement p) {
    RewardedAdSkipped->Raise(n, p);
    if (autoLoad()) LoadRewardedAd(true);
  };
  f.fullScreen = client->FullScreenAdCompleted += [](AdNetwork n, AdPlacement p) { FullScreenAdCompleted->Raise(n, p); };
  f.opening = client->OpeningAdCompleted += [](AdNetwork n, AdPlacement p) { OpeningAdCompleted->Raise(n, p); };
  forwarders().push_back(std::move(f));
}

void AdPackage::Initialize() {
  if (sInitialized) return;
  sInitialized = true;
  for (AdClient* c : {static_cast<AdClient*>(AdGroMoreClientlmpl::CreateClient()),
                      static_cast<AdClient*>(HouseAdsClient::Instance())}) {
    Forward(c);
    if (c->IsSdkAvail()) c->Init();
  }
  if (autoLoad()) {
    LoadInterstitialAd(true);
    LoadRewardedAd(true);
  }
}

void AdPackage::SetNetwork(AdNetwork network) {
  Initialize();
  if (Main_Settings::Advertising().network == network) return;
  Main_Settings::Advertising().network = network;
  sMissingLogged = false;
  if (autoLoad()) {
    LoadInterstitialAd(true);
    LoadRewardedAd(true);
  }
}

AdNetwork AdPackage::Network() { return Main_Settings::Advertising().network; }

void AdPackage::RegisterClient(AdClient* client) {
  if (!client) return;
  Initialize();
  sClients[client->Network()] = client;
  Forward(client);
  if (client->IsSdkAvail()) client->Init();
}

AdClient* AdPackage::ClientOf(AdNetwork network) {
  if (auto it = sClients->find(network); it != sClients->end()) return it->second;
  switch (network) {
    case AdNetwork::GroMore:
      return AdGroMoreClientlmpl::CreateClient();
    case AdNetwork::HouseAds:
      return HouseAdsClient::Instance();
    case AdNetwork::None:
      break;
  }
  return nullptr;
}

AdClient* AdPackage::Active() {
  Initialize();
  AdClient* c = ClientOf(Network());
  if (!c) return nullptr;
  if (!c->IsSdkAvail()) {
    if (!sMissingLogged) host::logWarning(c->NoSdkMessage());
    sMissingLogged = true;
    return nullptr;
  }
  c->Init();
  return c;
}

void AdPackage::ShowBannerAd(BannerAdPosition position, BannerAdSize size) {
  if (sAdsRemoved) return;
  if (AdClient* c = Active(); c && c->IsBannerAdSupported())
    c->InternalShowBannerAd(AdPlacement::Default(), position, size);
}

void AdPackage::HideBannerAd() {
  if (AdClient* c = Active(); c && c->IsBannerAdSupported()) c->InternalHideBannerAd(AdPlacement::Default());
}

void AdPackage::DestroyBannerAd() {
  if (AdClient* c = Active(); c && c->IsBannerAdSupported()) c->InternalDestroyBannerAd(AdPlacement::Default());
}

void AdPackage::LoadInterstitialAd(bool) {
  if (AdClient* c = Active(); c && c->IsInterstitialAdSupported())
    c->InternalLoadInterstitialAd(AdPlacement::Default());
}

bool AdPackage::IsInterstitialAdReady() {
  AdClient* c = Active();
  return c && c->IsInterstitialAdSupported() && c->InternalIsInterstitialAdReady(AdPlacement::Default());
}

void AdPackage::ShowInterstitialAd() {
  if (sAdsRemoved) return;
  if (AdClient* c = Active(); c && c->IsInterstitialAdSupported())
    c->InternalShowInterstitialAd(AdPlacement::Default());
}

void AdPackage::LoadRewardedAd(bool) {
  if (AdClient* c = Active(); c && c->IsRewardedAdSupported()) c->InternalLoadRewardedAd(AdPlacement::Default());
}

bool AdPackage::IsRewardedAdReady() {
  AdClient* c = Active();
  return c && c->IsRewardedAdSupported() && c->InternalIsRewardedAdReady(AdPlacement::Default());
}

void AdPackage::ShowRewardedAd() {
  // Rewarded videos stay open to players who removed ads: they ask for them.
  if (AdClient* c = Active(); c && c->IsRewardedAdSupported()) c->InternalShowRewardedAd(AdPlacement::Default());
}

void AdPackage::LoadFullScreenAd() {
  if (AdClient* c = Active()) c->InternalLoadFullScreenAd();
}

bool AdPackage::IsFullScreenAdReady() {
  AdClient* c = Active();
  return c && c->InternalIsFullScreenAdReady();
}

bool AdPackage::ShowFullScreenAd() {
  if (sAdsRemoved) return false;
  AdClient* c = Active();
  return c && c->InternalShowFullScreenAd();
}

void AdPackage::LoadOpeningAd() {
  if (AdClient* c = Active()) c->InternalLoadOpeningAd();
}

bool AdPackage::ShowOpeningAd() {
  if (sAdsRemoved) return false;
  AdClient* c = Active();
  return c && c->InternalShowOpeningAd();
}

void AdPackage::ResetForTests() {
  for (Forwarders& f : forwarders()) {
    f.client->InterstitialAdCompleted -= f.interstitial;
    f.client->RewardedAdCompleted -= f.rewarded;
    f.client->RewardedAdSkipped -= f.skipped;
    f.client->FullScreenAdCompleted -= f.fullScreen;
    f.client->OpeningAdCompleted -= f.opening;
  }
  forwarders().clear();
  sClients->clear();
  InterstitialAdCompleted->clear();
  RewardedAdCompleted->clear();
  RewardedAdSkipped->clear();
  FullScreenAdCompleted->clear();
  OpeningAdCompleted->clear();
  sInitialized = false;
  sAdsRemoved = false;
  sMissingLogged = false;
  HouseAdsClient::ResetForTests();
  Main_Settings::Reload();
}

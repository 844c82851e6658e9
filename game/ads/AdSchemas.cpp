#include "game/ads/AdSchemas.h"

#include "game/ads/AdDisplayer.h"
#include "game/ads/AdProbe.h"
#include "game/ads/HouseAdsView.h"
#include "host/content/schema.h"

void RegisterAdSchemas() {
  using host::content::schemas;
  host::content::registerEnum<BannerAdPosition>({{"Top", BannerAdPosition::Top},
                                                 {"Bottom", BannerAdPosition::Bottom},
                                                 {"TopLeft", BannerAdPosition::TopLeft},
                                                 {"TopRight", BannerAdPosition::TopRight},
                                                 {"BottomLeft", BannerAdPosition::BottomLeft},
                                                 {"BottomRight", BannerAdPosition::BottomRight}});
  schemas()
      .add<AdDisplayer>("AdDisplayer")
      .field("BannerAdPosition", &AdDisplayer::bannerAdPosition)
      .field("showInterstitialDelay", &AdDisplayer::showInterstitialDelay);
  schemas()
      .add<HouseAdsView>("HouseAdsView")
      .field("interstitial", &HouseAdsView::interstitial)
      .field("fullScreen", &HouseAdsView::fullScreen)
      .field("opening", &HouseAdsView::opening)
      .field("rewarded", &HouseAdsView::rewarded)
      .field("banner", &HouseAdsView::banner);
  schemas().add<AdProbe>("AdProbe").field("network", &AdProbe::network).field("videoSeconds", &AdProbe::videoSeconds);
}

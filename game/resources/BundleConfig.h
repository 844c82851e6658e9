#pragma once
// The content folders packs are built from. The running game does not read it; the pack builder packs every folder
// of content/ (docs/content.md), which covers these.

#include <string>
#include <vector>

struct BundleConfig {
  std::vector<std::string> assetList = {"Sound"};
  std::vector<std::string> itemList = {""};
  std::vector<std::string> prefabsList = {"UI"};
  std::vector<std::string> sceneList = {"Scenes"};
};

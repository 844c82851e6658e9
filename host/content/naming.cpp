#include "host/content/naming.h"

namespace host::content {

std::string toLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string packNameFor(std::string_view assetPath) {
  std::string name = toLower(assetPath);
  if (!name.ends_with(".ab")) name += ".ab";
  return name;
}

std::string assetNameFor(std::string_view assetPath) {
  size_t slash = assetPath.rfind('/');
  return std::string(slash == std::string_view::npos ? assetPath : assetPath.substr(slash + 1));
}

bool validAssetPath(std::string_view p) {
  if (p.empty() || p.size() > 1024 || p.front() == '/' || p.back() == '/' || !validUtf8(p)) return false;
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find('/', start);
    if (end == std::string_view::npos) end = p.size();
    std::string_view seg = p.substr(start, end - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    for (unsigned char c : seg)
      if (c < 0x20 || c == 0x7f || c == '\\') return false;
    start = end + 1;
  }
  return true;
}

std::string platformFolder(std::string_view plat) {
  if (plat == "IOS") return "iOS";
  if (plat == "Android") return "Android";
  if (plat == "douyin") return "douyin";
  return "";
}

StorageFolders storageFolders(std::string_view gameKey, std::string_view plat, std::string_view version) {
  const std::string key(gameKey), v(version);
  return {"gmvrt_kiln/" + key + "/Fire/" + platformFolder(plat) + "/" + v + "/",
          "gmvrt_kiln/" + key + "_" + toLower(plat) + "_" + v + "/"};
}

}  // namespace host::content

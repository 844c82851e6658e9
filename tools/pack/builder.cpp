#include "tools/pack/builder.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "host/content/manifest.h"
#include "host/content/naming.h"
#include "host/content/pack.h"
#include "host/io/files.h"

namespace inkway::pack {
namespace fs = std::filesystem;
using host::content::AssetKind;
using Json = nlohmann::json;

namespace {

// A source file and what it becomes.
struct Source {
  std::string file;       // absolute, for messages
  std::string relative;   // inside its content folder, '/'-separated
  std::string assetPath;  // "UI/PageGame"
  std::string packName;   // "ui/pagegame.ab"
  Compiled compiled;
};

std::vector<std::string> readIgnore(const std::string& dir) {
  std::vector<std::string> patterns;
  if (auto text = host::io::readFile(dir + "/.packignore")) {
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (!line.empty() && line[0] != '#') patterns.push_back(line);
    }
  }
  return patterns;
}

bool ignored(const std::string& relative, const std::vector<std::string>& patterns) {
  for (auto& p : patterns)
    if (fnmatch(p.c_str(), relative.c_str(), 0) == 0) return true;
  return false;
}

const Compiler* compilerFor(const std::string& name) {
  for (auto& c : compilers())
    if (name.size() > c.suffix.size() && name.ends_with(c.suffix)) return &c;
  return nullptr;
}

// Output files of one build: path relative to OUT_DIR -> bytes.
using Tree = std::map<std::string, std::string>;

// Every source of a content folder, sorted by relative path.
void collect(const std::string& dir, const std::string& prefix, std::vector<std::pair<std::string, std::string>>& out,
             BuildReport& report) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    report.errors.push_back(dir + ": not a folder");
    return;
  }
  std::vector<std::string> patterns = readIgnore(dir);
  for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::follow_directory_symlink, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    std::string rel = fs::relative(p, dir, ec).generic_string();
    std::string leaf = p.filename().string();
    if (leaf.starts_with(".")) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (ignored(rel, patterns) || (it->is_directory() && ignored(rel + "/", patterns))) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    if (leaf.ends_with(".md")) continue;
    out.emplace_back(prefix.empty() ? rel : prefix + "/" + rel, p.string());
  }
  if (ec) report.errors.push_back(dir + ": " + ec.message());
}

std::string platName(const Json& v) {
  static const char* names[] = {"Win", "IOS", "Android", "douyin"};
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < 4) return names[v.get<int>()];
  return "";
}

std::string manifestText(const std::string& bytes, AssetKind kind, const std::string& assetName,
                         const std::string& assetPath, const std::vector<std::string>& deps) {
  std::string t = "InkwayPackManifest: 1\n";
  t += "CRC: " + std::to_string(host::content::crc32Of(bytes)) + "\n";
  t += "Size: " + std::to_string(bytes.size()) + "\n";
  t += std::string("Kind: ") + host::content::kindName(kind) + "\n";
  t += "Asset: " + assetName + "\n";
  t += "AssetPath: " + assetPath + "\n";
  t += "Dependencies:\n";
  for (auto& d : deps) t += "- " + d + "\n";
  return t;
}

// Full dependency lists, nearest first, for every source of one tree. Reports missing includes and cycles.
std::map<std::string, std::vector<std::string>> dependencyLists(const std::map<std::string, Source>& byPack,
                                                                const std::string& treeName, BuildReport& report) {
  std::map<std::string, std::vector<std::string>> direct;
  for (auto& [name, s] : byPack) {
    auto& d = direct[name];
    for (auto& inc : s.compiled.includes) {
      std::string dep = host::content::packNameFor(inc);
      auto it = byPack.find(dep);
      if (it == byPack.end() || it->second.compiled.kind != AssetKind::Template || it->second.assetPath != inc) {
        report.errors.push_back(s.file + ": includes \"" + inc + "\", which is not a template of the " + treeName);
        continue;
      }
      if (std::find(d.begin(), d.end(), dep) == d.end()) d.push_back(dep);
    }
  }
  // Cycles: depth-first colouring.
  std::map<std::string, int> colour;
  std::function<bool(const std::string&, std::vector<std::string>&)> visit = [&](const std::string& n,
                                                                                 std::vector<std::string>& chain) {
    colour[n] = 1;
    chain.push_back(n);
    for (auto& d : direct[n]) {
      if (colour[d] == 1) {
        std::string loop;
        for (auto& c : chain) loop += c + " -> ";
        report.errors.push_back("templates include each other in a loop: " + loop + d);
        return false;
      }
      if (colour[d] == 0 && !visit(d, chain)) return false;
    }
    chain.pop_back();
    colour[n] = 2;
    return true;
  };
  for (auto& [n, d] : direct) {
    std::vector<std::string> chain;
    if (colour[n] == 0 && !visit(n, chain)) return {};
  }
  std::map<std::string, std::vector<std::string>> full;
  for (auto& [n, d] : direct) {
    std::vector<std::string> order;
    std::set<std::string> seen{n};
    std::vector<std::string> frontier = d;
    while (!frontier.empty()) {
      std::vector<std::string> next;
      for (auto& f : frontier) {
        if (!seen.insert(f).second) continue;
        order.push_back(f);
        for (auto& g : direct[f]) next.push_back(g);
      }
      frontier = std::move(next);
    }
    full[n] = std::move(order);
  }
  return full;
}

bool writeIfChanged(const fs::path& path, const std::string& bytes, BuildReport& report) {
  if (auto old = host::io::readFile(path.string()); old && *old == bytes) return true;
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  fs::path tmp = path;
  tmp += ".tmp-pack";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      report.errors.push_back(path.string() + ": cannot be written");
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    report.errors.push_back(path.string() + ": " + ec.message());
    fs::remove(tmp, ec);
    return false;
  }
  ++report.written;
  return true;
}

// Removes files under `dir` that this build did not write (`keep`: paths relative to OUT_DIR). With `onlyPacks`, only
// files ending in ".ab" are candidates.
void prune(const fs::path& out, const fs::path& dir, const Tree& keep, bool onlyPacks, BuildReport& report) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return;
  std::vector<fs::path> stale;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string rel = fs::relative(it->path(), out, ec).generic_string();
    if (keep.contains(rel)) continue;
    if (onlyPacks && !rel.ends_with(".ab")) continue;
    stale.push_back(it->path());
  }
  for (auto& p : stale)
    if (fs::remove(p, ec)) ++report.removed;
}

}  // namespace

std::string platformFolder(const std::string& plat) {
  if (plat == "IOS") return "iOS";
  if (plat == "Android") return "Android";
  if (plat == "douyin") return "douyin";
  return "";
}

bool build(const BuildOptions& o, BuildReport& report) {
  // Settings from build/GameConfig.json, then the options.
  std::string plat = o.plat, version = o.version, gameKey = o.gameKey;
  if (auto text = host::io::readFile(o.contentDir + "/build/GameConfig.json")) {
    Json cfg = Json::parse(*text, nullptr, false, true);
    if (cfg.is_object()) {
      if (plat.empty() && cfg.contains("plat")) plat = platName(cfg["plat"]);
      if (version.empty() && cfg.contains("version") && cfg["version"].is_string()) version = cfg["version"];
      if (gameKey.empty() && cfg.contains("gameKey") && cfg["gameKey"].is_string()) gameKey = cfg["gameKey"];
    } else {
      report.errors.push_back(o.contentDir + "/build/GameConfig.json: not a JSON object");
    }
  }
  if (plat.empty()) plat = "Win";
  if (version.empty()) version = "1.0.1";
  if (plat != "Win" && platformFolder(plat).empty()) report.errors.push_back("unknown platform \"" + plat + "\"");
  if (gameKey.size() != 7) report.errors.push_back("the game key must have 7 characters, not \"" + gameKey + "\"");
  if (!host::content::validAssetPath(version) || version.find('/') != std::string::npos)
    report.errors.push_back("\"" + version + "\" cannot name a folder");

  std::vector<std::pair<std::string, std::string>> files;
  collect(o.contentDir, "", files, report);
  for (auto& extra : o.extraDirs) {
    // "DIR" or "DIR=PREFIX": the files of DIR as if they were under content/PREFIX/.
    size_t eq = extra.rfind('=');
    if (eq == std::string::npos)
      collect(extra, "", files, report);
    else
      collect(extra.substr(0, eq), extra.substr(eq + 1), files, report);
  }
  std::stable_sort(files.begin(), files.end());

  std::map<std::string, Source> packs, resources;
  std::map<std::string, std::pair<std::string, std::string>> tables;  // name -> (file, bytes)
  for (auto& [rel, file] : files) {
    std::string top = rel.substr(0, rel.find('/'));
    std::string rest = rel.find('/') == std::string::npos ? rel : rel.substr(rel.find('/') + 1);
    auto bytes = host::io::readFile(file);
    if (!bytes) {
      report.errors.push_back(file + ": cannot be read");
      continue;
    }
    if (top == "tables" && rest.find('/') == std::string::npos) {
      if (!rest.ends_with(".json")) {
        report.warnings.push_back(file + ": skipped (a table is a .json file)");
        continue;
      }
      if (!Json::accept(*bytes)) {
        report.errors.push_back(file + ": not valid JSON");
        continue;
      }
      tables[rest.substr(0, rest.size() - 5)] = {file, *bytes};
      continue;
    }
    const bool isBuild = top == "build" && rest.find('/') == std::string::npos;
    const bool isResource = top == "resources" && rel.find('/') != std::string::npos;
    const std::string inTree = isBuild ? rel : isResource ? rest : rel;
    const Compiler* c = compilerFor(inTree);
    if (!c) {
      report.warnings.push_back(file + ": skipped (no compiler for this kind of file)");
      continue;
    }
    Source s;
    s.file = file;
    s.relative = rel;
    s.assetPath = inTree.substr(0, inTree.size() - c->suffix.size());
    if (!host::content::validAssetPath(s.assetPath)) {
      report.errors.push_back(file + ": \"" + s.assetPath + "\" is not a usable asset path");
      continue;
    }
    s.packName = host::content::packNameFor(s.assetPath);
    s.compiled.kind = c->kind;
    std::string error;
    if (!c->compile(*bytes, s.compiled, error)) {
      report.errors.push_back(file + ": " + error);
      continue;
    }
    auto& tree = (isBuild || isResource) ? resources : packs;
    if (auto it = tree.find(s.packName); it != tree.end()) {
      report.errors.push_back(file + " and " + it->second.file + " both make the pack \"" + s.packName + "\"");
      continue;
    }
    tree.emplace(s.packName, std::move(s));
  }
  // Tables are built in as well, for builds that read them from the build itself.
  for (auto& [name, t] : tables) {
    Source s;
    s.file = t.first;
    s.assetPath = "Json/" + name;
    s.packName = host::content::packNameFor(s.assetPath);
    s.compiled.kind = AssetKind::Text;
    s.compiled.payload = t.second;
    if (resources.contains(s.packName)) {
      report.errors.push_back(t.first + ": the built-in resource \"" + s.assetPath + "\" exists twice");
      continue;
    }
    resources.emplace(s.packName, std::move(s));
  }

  auto packDeps = dependencyLists(packs, "content packs", report);
  auto resourceDeps = dependencyLists(resources, "built-in resources", report);
  if (!report.errors.empty()) return false;

  Tree out;
  for (auto& [name, s] : resources)
    out["resources/" + name] = host::content::encodePack(s.compiled.kind, host::content::assetNameFor(s.assetPath),
                                                         s.assetPath, s.compiled.payload);
  report.resources = static_cast<int>(resources.size());

  const std::string folder = platformFolder(plat);
  std::string packDir, tableDir;
  if (!folder.empty()) {
    packDir = "cdn/gmvrt_kiln/" + gameKey + "/Fire/" + folder + "/" + version + "/";
    tableDir = "cdn/gmvrt_kiln/" + gameKey + "_" + host::content::toLower(plat) + "_" + version + "/";
    std::map<std::string, std::vector<std::string>> catalogue;
    // The catalogue keeps its members in the game's order (keys then values; abName, path, crc, size), the order in
    // which the game writes its own local copy.
    using Ordered = nlohmann::ordered_json;
    Ordered keys = Ordered::array(), values = Ordered::array();
    auto addEntry = [&](const std::string& abName, const std::string& bytes) {
      keys.push_back(abName);
      Ordered entry = Ordered::object();
      entry["abName"] = abName;
      entry["path"] = abName;
      entry["crc"] = host::content::crc32Of(bytes);
      entry["size"] = static_cast<double>(static_cast<float>(static_cast<double>(bytes.size()) / (1024.0 * 1024.0)));
      values.push_back(std::move(entry));
    };
    for (auto& [name, s] : packs) catalogue[name] = packDeps[name];
    host::content::Manifest manifest(catalogue);
    std::string manifestPack = host::content::encodePack(AssetKind::Manifest, host::content::kManifestAssetName,
                                                         version, manifest.toPayload());
    out[packDir + version] = manifestPack;
    out[packDir + version + ".manifest"] =
        manifestText(manifestPack, AssetKind::Manifest, host::content::kManifestAssetName, version, {});
    addEntry(version, manifestPack);
    for (auto& [name, s] : packs) {
      std::string bytes = host::content::encodePack(s.compiled.kind, host::content::assetNameFor(s.assetPath),
                                                    s.assetPath, s.compiled.payload);
      out[packDir + name + ".manifest"] =
          manifestText(bytes, s.compiled.kind, host::content::assetNameFor(s.assetPath), s.assetPath, packDeps[name]);
      addEntry(name, bytes);
      out[packDir + name] = std::move(bytes);
    }
    out[packDir + "version.txt"] = version;
    Ordered catalogueJson = Ordered::object();
    catalogueJson["keys"] = std::move(keys);
    catalogueJson["values"] = std::move(values);
    out[packDir + "UpdateData.json"] = catalogueJson.dump(2) + "\n";
    for (auto& [name, t] : tables) out[tableDir + name + ".json"] = t.second;
  } else {
    report.warnings.push_back("platform " + plat +
                              " takes no object-storage tree; only the built-in resources are written");
  }
  report.packs = folder.empty() ? 0 : static_cast<int>(packs.size());
  report.tables = static_cast<int>(tables.size());

  const fs::path root(o.outDir);
  int left = static_cast<int>(out.size());
  for (auto& [rel, bytes] : out) {
    if (!writeIfChanged(root / rel, bytes, report)) {
      report.unwritten = left;
      report.firstUnwritten = rel;
      return false;
    }
    --left;
  }
  prune(root, root / "resources", out, true, report);
  if (!packDir.empty()) {
    prune(root, root / packDir, out, false, report);
    prune(root, root / tableDir, out, false, report);
  }
  return report.errors.empty();
}

}  // namespace inkway::pack

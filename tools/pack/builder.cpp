#include "tools/pack/builder.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "host/content/manifest.h"
#include "host/content/naming.h"
#include "host/content/pack.h"
#include "host/core/json.h"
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

// Deeper folders than any content has; a bound for trees made of links.
constexpr int kMaxFolderDepth = 32;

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
    std::error_code entryEc;
    std::string rel = fs::relative(p, dir, entryEc).generic_string();
    if (entryEc) rel = p.lexically_relative(dir).generic_string();
    std::string leaf = p.filename().string();
    const bool isDir = it->is_directory(entryEc);
    if (leaf.starts_with(".")) {
      if (isDir) it.disable_recursion_pending();
      continue;
    }
    if (ignored(rel, patterns) || (isDir && ignored(rel + "/", patterns))) {
      if (isDir) it.disable_recursion_pending();
      continue;
    }
    if (isDir && it->is_symlink(entryEc)) {
      // A linked folder is followed once; a link back to a folder it is already inside would be followed for ever.
      fs::path target = fs::canonical(p, entryEc);
      fs::path parent = fs::canonical(p.parent_path(), entryEc);
      if (entryEc) {
        report.errors.push_back(p.string() + ": a link that cannot be followed (" + entryEc.message() + ")");
        it.disable_recursion_pending();
        continue;
      }
      auto [end, _] = std::mismatch(target.begin(), target.end(), parent.begin(), parent.end());
      if (end == target.end()) {
        report.errors.push_back(p.string() + ": a link to a folder it is inside (" + target.string() + "), a loop");
        it.disable_recursion_pending();
        continue;
      }
    }
    if (isDir && it.depth() >= kMaxFolderDepth) {
      report.errors.push_back(p.string() + ": folders nested more than " + std::to_string(kMaxFolderDepth) + " deep");
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(entryEc)) continue;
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
  // Cycles and over-long chains: a depth-first walk with its own stack (a chain of includes may be long), which
  // works out how many templates deep each one's includes go. The game decodes at most kMaxIncludeDepth templates
  // one inside another.
  std::map<std::string, int> colour;  // 0 not seen, 1 on the current chain, 2 done
  std::map<std::string, size_t> height;
  for (auto& [start, ignoredDeps] : direct) {
    if (colour[start] != 0) continue;
    std::vector<std::pair<std::string, size_t>> chain{{start, 0}};  // node, next dependency to visit
    colour[start] = 1;
    while (!chain.empty()) {
      auto& [n, next] = chain.back();
      const std::vector<std::string>& deps = direct[n];
      if (next < deps.size()) {
        const std::string d = deps[next++];
        if (colour[d] == 1) {
          std::string loop;
          for (auto& c : chain) loop += c.first + " -> ";
          report.errors.push_back("templates include each other in a loop: " + loop + d);
          return {};
        }
        if (colour[d] == 0) {
          colour[d] = 1;
          chain.emplace_back(d, 0);
        }
        continue;
      }
      size_t h = 1;
      for (auto& d : deps) h = std::max(h, height[d] + 1);
      height[n] = h;
      colour[n] = 2;
      if (h > host::content::kMaxIncludeDepth) {
        report.errors.push_back(byPack.at(n).file + ": includes templates " + std::to_string(h) +
                                " deep (through its includes and theirs); the game loads at most " +
                                std::to_string(host::content::kMaxIncludeDepth));
        return {};
      }
      chain.pop_back();
    }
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

// A link between OUT_DIR's root (itself included) and `rel`: the builder writes and removes only inside real folders,
// never through a link into a folder somewhere else. Returns the first link found, or "".
std::string linkOnTheWay(const fs::path& root, const std::string& rel) {
  std::error_code ec;
  fs::path at = root;
  if (fs::is_symlink(fs::symlink_status(at, ec))) return at.string();
  const fs::path r(rel);
  for (auto it = r.begin(); it != r.end(); ++it) {
    at /= *it;
    fs::file_status st = fs::symlink_status(at, ec);
    if (ec || !fs::exists(st)) return "";
    if (fs::is_symlink(st)) return at.string();
  }
  return "";
}

// One output file whose bytes change, written beside its place first.
struct Staged {
  std::string rel;
  fs::path path, tmp;
};

// Writes `bytes` to the temporary file beside `path` (nothing follows a link there: it is replaced). Folders it has to
// make are added to `made`, outermost first, so a failed build can take them away again.
bool stage(const fs::path& path, const fs::path& tmp, const std::string& bytes, std::vector<fs::path>& made,
           BuildReport& report) {
  std::error_code ec;
  fs::file_status st = fs::symlink_status(path, ec);
  if (fs::exists(st) && !fs::is_regular_file(st) && !fs::is_symlink(st)) {
    report.errors.push_back(path.string() + ": something that is not a file is in the way");
    return false;
  }
  std::vector<fs::path> missing;
  for (fs::path at = path.parent_path(); !at.empty() && !fs::exists(fs::symlink_status(at, ec));
       at = at.parent_path()) {
    missing.push_back(at);
    if (at == at.parent_path()) break;
  }
  made.insert(made.end(), missing.rbegin(), missing.rend());
  fs::create_directories(path.parent_path(), ec);
  if (ec) {
    report.errors.push_back(path.parent_path().string() + ": " + ec.message());
    return false;
  }
  fs::remove(tmp, ec);
  std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    report.errors.push_back(path.string() + ": cannot be written");
    return false;
  }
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


namespace {

// What the packs are built as: build/GameConfig.json's settings, overridden by the options.
struct Settings {
  std::string plat, version, gameKey;
};

Settings readSettings(const BuildOptions& o, BuildReport& report) {
  Settings s{o.plat, o.version, o.gameKey};
  if (auto text = host::io::readFile(o.contentDir + "/build/GameConfig.json")) {
    Json cfg = host::json::parse(*text, nullptr, /*allowComments=*/true);
    if (cfg.is_object()) {
      if (s.plat.empty() && cfg.contains("plat")) s.plat = platName(cfg["plat"]);
      if (s.version.empty() && cfg.contains("version") && cfg["version"].is_string()) s.version = cfg["version"];
      if (s.gameKey.empty() && cfg.contains("gameKey") && cfg["gameKey"].is_string()) s.gameKey = cfg["gameKey"];
    } else {
      report.errors.push_back(o.contentDir + "/build/GameConfig.json: not a JSON object");
    }
  }
  if (s.plat.empty()) s.plat = "Win";
  if (s.version.empty()) s.version = "1.0.1";
  if (s.plat != "Win" && host::content::platformFolder(s.plat).empty()) report.errors.push_back("unknown platform \"" + s.plat + "\"");
  if (s.gameKey.size() != 7)
    report.errors.push_back("the game key must have 7 characters, not \"" + s.gameKey + "\"");
  else if (!host::content::validAssetPath(s.gameKey) || s.gameKey.find('/') != std::string::npos)
    report.errors.push_back("the game key \"" + s.gameKey + "\" cannot name a folder");
  if (!host::content::validAssetPath(s.version) || s.version.find('/') != std::string::npos)
    report.errors.push_back("\"" + s.version + "\" cannot name a folder");
  return s;
}

// Every source file of the content folder and the extra folders: (path as if under content/, file), sorted.
std::vector<std::pair<std::string, std::string>> sourceFiles(const BuildOptions& o, BuildReport& report) {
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
  return files;
}

// The sources compiled, by pack name: content packs, built-in resources, and the tables (name -> (file, bytes)).
struct Sources {
  std::map<std::string, Source> packs, resources;
  std::map<std::string, std::pair<std::string, std::string>> tables;
};

// One source file into its tree or the tables, or a report of why it was not taken.
void compileSource(const std::string& rel, const std::string& file, Sources& c, BuildReport& report) {
  const std::string top = rel.substr(0, rel.find('/'));
  const std::string rest = rel.find('/') == std::string::npos ? rel : rel.substr(rel.find('/') + 1);
  auto bytes = host::io::readFile(file);
  if (!bytes) {
    report.errors.push_back(file + ": cannot be read");
    return;
  }
  if (top == "tables" && rest.find('/') == std::string::npos) {
    if (!rest.ends_with(".json"))
      report.warnings.push_back(file + ": skipped (a table is a .json file)");
    else if (!Json::accept(*bytes))
      report.errors.push_back(file + ": not valid JSON");
    else
      c.tables[rest.substr(0, rest.size() - 5)] = {file, *bytes};
    return;
  }
  const bool isBuild = top == "build" && rest.find('/') == std::string::npos;
  const bool isResource = top == "resources" && rel.find('/') != std::string::npos;
  const std::string inTree = isBuild ? rel : isResource ? rest : rel;
  const Compiler* compiler = compilerFor(inTree);
  if (!compiler) {
    report.warnings.push_back(file + ": skipped (no compiler for this kind of file)");
    return;
  }
  Source s;
  s.file = file;
  s.relative = rel;
  s.assetPath = inTree.substr(0, inTree.size() - compiler->suffix.size());
  if (!host::content::validAssetPath(s.assetPath)) {
    report.errors.push_back(file + ": \"" + s.assetPath + "\" is not a usable asset path");
    return;
  }
  s.packName = host::content::packNameFor(s.assetPath);
  s.compiled.kind = compiler->kind;
  std::string error;
  if (!compiler->compile(*bytes, s.compiled, error)) {
    report.errors.push_back(file + ": " + error);
    return;
  }
  auto& tree = (isBuild || isResource) ? c.resources : c.packs;
  if (auto it = tree.find(s.packName); it != tree.end()) {
    report.errors.push_back(file + " and " + it->second.file + " both make the pack \"" + s.packName + "\"");
    return;
  }
  tree.emplace(s.packName, std::move(s));
}

// Tables are built in as well, for builds that read them from the build itself.
void addBuiltInTables(Sources& c, BuildReport& report) {
  for (auto& [name, t] : c.tables) {
    Source s;
    s.file = t.first;
    s.assetPath = "Json/" + name;
    s.packName = host::content::packNameFor(s.assetPath);
    s.compiled.kind = AssetKind::Text;
    s.compiled.payload = t.second;
    if (c.resources.contains(s.packName)) {
      report.errors.push_back(t.first + ": the built-in resource \"" + s.assetPath + "\" exists twice");
      continue;
    }
    c.resources.emplace(s.packName, std::move(s));
  }
}

std::string encode(const Source& s) {
  return host::content::encodePack(s.compiled.kind, host::content::assetNameFor(s.assetPath), s.assetPath,
                                   s.compiled.payload);
}

// The object-storage tree of one platform: the manifest pack, every content pack with its .manifest text,
// version.txt, the catalogue UpdateData.json, and the tables.
void layOutStorage(const Sources& c, const std::map<std::string, std::vector<std::string>>& packDeps,
                   const host::content::StorageFolders& folders, const std::string& version, Tree& out) {
  const std::string& packDir = folders.packs;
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
  for (auto& [name, s] : c.packs) catalogue[name] = packDeps.at(name);
  host::content::Manifest manifest(catalogue);
  std::string manifestPack = host::content::encodePack(AssetKind::Manifest, host::content::kManifestAssetName,
                                                       version, manifest.toPayload());
  out[packDir + version] = manifestPack;
  out[packDir + version + ".manifest"] =
      manifestText(manifestPack, AssetKind::Manifest, host::content::kManifestAssetName, version, {});
  addEntry(version, manifestPack);
  for (auto& [name, s] : c.packs) {
    std::string bytes = encode(s);
    out[packDir + name + ".manifest"] =
        manifestText(bytes, s.compiled.kind, host::content::assetNameFor(s.assetPath), s.assetPath, packDeps.at(name));
    addEntry(name, bytes);
    out[packDir + name] = std::move(bytes);
  }
  out[packDir + "version.txt"] = version;
  Ordered catalogueJson = Ordered::object();
  catalogueJson["keys"] = std::move(keys);
  catalogueJson["values"] = std::move(values);
  out[packDir + "UpdateData.json"] = catalogueJson.dump(2) + "\n";
  for (auto& [name, t] : c.tables) out[folders.tables + name + ".json"] = t.second;
}

// Writes every changed file of `out` under `root`: each beside its place first, and only when all of them are
// written do they replace the old ones (each old file kept aside until the last is in), so a failed write (a full
// disk, something in the way) leaves the previous build as it was: the new files, the files kept aside and the
// folders this build made are taken away again. Nothing is written through a link (see stage()).
bool writeTree(const fs::path& root, const Tree& out, BuildReport& report) {
  for (const auto& [rel, bytes] : out) {
    if (std::string link = linkOnTheWay(root, fs::path(rel).parent_path().string()); !link.empty()) {
      report.errors.push_back(link + ": a link; the builder writes only into real folders, not through links");
      return false;
    }
  }
  std::vector<Staged> staged;
  std::vector<fs::path> made;  // folders this build made, outermost first
  auto unstage = [&](size_t from) {
    std::error_code ec;
    for (size_t i = from; i < staged.size(); ++i) fs::remove(staged[i].tmp, ec);
    for (auto it = made.rbegin(); it != made.rend(); ++it) fs::remove(*it, ec);  // only empty ones go
  };
  for (auto& [rel, bytes] : out) {
    fs::path path = root / rel;
    if (auto old = host::io::readFile(path.string()); old && *old == bytes) continue;
    fs::path tmp = path;
    tmp += ".tmp-pack";
    staged.push_back({rel, path, tmp});
    if (!stage(path, tmp, bytes, made, report)) {
      unstage(0);
      return false;
    }
  }
  // Each old file goes aside (".old-pack") just before its new one takes its place.
  auto aside = [](const Staged& f) {
    fs::path p = f.path;
    p += ".old-pack";
    return p;
  };
  std::vector<bool> hadOld(staged.size(), false);
  for (size_t i = 0; i < staged.size(); ++i) {
    std::error_code ec;
    const fs::file_status old = fs::symlink_status(staged[i].path, ec);
    ec.clear();
    hadOld[i] = fs::is_regular_file(old) || fs::is_symlink(old);
    if (hadOld[i]) fs::rename(staged[i].path, aside(staged[i]), ec);
    if (!ec) fs::rename(staged[i].tmp, staged[i].path, ec);
    if (ec) {
      report.errors.push_back(staged[i].path.string() + ": " + ec.message());
      // Back as it was: the files already replaced get their old bytes again, the new ones go.
      int left = 0;
      for (size_t j = i + 1; j-- > 0;) {
        std::error_code undo;
        if (j < i) fs::remove(staged[j].path, undo);
        if (hadOld[j] && fs::exists(fs::symlink_status(aside(staged[j]), undo))) {
          fs::rename(aside(staged[j]), staged[j].path, undo);
          if (undo) {
            ++left;
            report.firstUnwritten = staged[j].rel;
          }
        }
      }
      unstage(i);
      report.written = left;  // files that could not be put back: this build's, or none where the old one was
      report.unwritten = left;
      return false;
    }
  }
  for (size_t i = 0; i < staged.size(); ++i) {
    std::error_code ec;
    if (hadOld[i]) fs::remove(aside(staged[i]), ec);
    ++report.written;
  }
  return true;
}

}  // namespace

bool build(const BuildOptions& o, BuildReport& report) {
  const Settings settings = readSettings(o, report);
  Sources compiled;
  for (auto& [rel, file] : sourceFiles(o, report)) compileSource(rel, file, compiled, report);
  addBuiltInTables(compiled, report);
  auto packDeps = dependencyLists(compiled.packs, "content packs", report);
  dependencyLists(compiled.resources, "built-in resources", report);
  if (!report.errors.empty()) return false;

  Tree out;
  for (auto& [name, s] : compiled.resources) out["resources/" + name] = encode(s);
  report.resources = static_cast<int>(compiled.resources.size());
  std::optional<host::content::StorageFolders> storage;
  if (!host::content::platformFolder(settings.plat).empty()) {
    const auto f = host::content::storageFolders(settings.gameKey, settings.plat, settings.version);
    storage = host::content::StorageFolders{"cdn/" + f.packs, "cdn/" + f.tables};
    layOutStorage(compiled, packDeps, *storage, settings.version, out);
  } else {
    report.warnings.push_back("platform " + settings.plat +
                              " takes no object-storage tree; only the built-in resources are written");
  }
  report.packs = storage ? static_cast<int>(compiled.packs.size()) : 0;
  report.tables = static_cast<int>(compiled.tables.size());

  const fs::path root(o.outDir);
  if (!writeTree(root, out, report)) return false;
  prune(root, root / "resources", out, true, report);
  if (storage) {
    prune(root, root / storage->packs, out, false, report);
    prune(root, root / storage->tables, out, false, report);
  }
  return report.errors.empty();
}

}  // namespace inkway::pack

// The pack builder: its trees, their catalogue, determinism, and refusal of broken content.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "host/content/library.h"
#include "host/content/manifest.h"
#include "host/content/pack.h"
#include "tests/support/build_paths.h"
#include "tests/support/pack_fixture.h"

namespace {
namespace fs = std::filesystem;
using namespace inkway_test;

std::map<std::string, std::string> treeOf(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[fs::relative(e.path(), dir).generic_string()] = readText(e.path().string());
  return out;
}

const std::string kSource = INKWAY_SOURCE_DIR;

TEST(PackBuilder, BuildsTheGameContentIdenticallyTwice) {
  TempDir a, b;
  std::string log;
  ASSERT_EQ(runPackBuilder({kSource + "/content", a.path()}, &log), 0) << log;
  ASSERT_EQ(runPackBuilder({kSource + "/content", b.path()}, &log), 0) << log;
  auto ta = treeOf(a.path()), tb = treeOf(b.path());
  EXPECT_FALSE(ta.empty());
  EXPECT_EQ(ta, tb);
  // A third run over an existing tree rewrites nothing.
  ASSERT_EQ(runPackBuilder({kSource + "/content", a.path()}, &log), 0);
  EXPECT_NE(log.find(" 0 files written"), std::string::npos) << log;
}

TEST(PackBuilder, TheContentVersionOptionNamesTheTreeAndVersionPrintsTheProgramsOwn) {
  TempDir out;
  std::string log;
  ASSERT_EQ(runPackBuilder({kSource + "/content", out.path(), "--content-version", "9.8.7"}, &log), 0) << log;
  std::string versionFile;
  for (auto& e : fs::recursive_directory_iterator(out.path()))
    if (e.path().filename() == "version.txt") versionFile = e.path().generic_string();
  EXPECT_NE(versionFile.find("/Fire/Android/9.8.7/version.txt"), std::string::npos) << versionFile;
  EXPECT_EQ(readText(versionFile), "9.8.7");
  ASSERT_EQ(runPackBuilder({"--version"}, &log), 0);
  EXPECT_EQ(log, "inkway-pack " INKWAY_VERSION "\n");
}

TEST(PackBuilder, CatalogueChecksumsAndSizesMatchEveryPackFile) {
  TempDir out;
  ASSERT_EQ(runPackBuilder({kSource + "/content", out.path()}), 0);
  // The game's own settings name the tree: find the one version folder under Fire/Android.
  std::string fire;
  for (auto& e : fs::recursive_directory_iterator(out.path()))
    if (e.path().filename() == "UpdateData.json") fire = e.path().parent_path().string();
  ASSERT_FALSE(fire.empty());
  EXPECT_NE(fire.find("/Fire/Android/"), std::string::npos);
  auto catalogue = nlohmann::json::parse(readText(fire + "/UpdateData.json"));
  ASSERT_EQ(catalogue["keys"].size(), catalogue["values"].size());
  const std::string version = readText(fire + "/version.txt");
  bool listsManifest = false;
  for (auto& v : catalogue["values"]) {
    std::string bytes = readText(fire + "/" + v["path"].get<std::string>());
    ASSERT_FALSE(bytes.empty()) << v["path"];
    EXPECT_EQ(v["crc"].get<uint32_t>(), host::content::crc32Of(bytes)) << v["path"];
    EXPECT_FLOAT_EQ(v["size"].get<float>(), static_cast<float>(bytes.size() / 1048576.0)) << v["path"];
    EXPECT_TRUE(fs::exists(fire + "/" + v["path"].get<std::string>() + ".manifest"));
    listsManifest |= v["abName"] == version;
  }
  EXPECT_TRUE(listsManifest);
  // Members in the order the game writes its own copy of the catalogue.
  auto ordered = nlohmann::ordered_json::parse(readText(fire + "/UpdateData.json"));
  std::vector<std::string> top, entry;
  for (auto& [k, v] : ordered.items()) top.push_back(k);
  for (auto& [k, v] : ordered["values"][0].items()) entry.push_back(k);
  EXPECT_EQ(top, (std::vector<std::string>{"keys", "values"}));
  EXPECT_EQ(entry, (std::vector<std::string>{"abName", "path", "crc", "size"}));
  // The game's constant table sits in the configuration folder and is built in as Json/constant.
  EXPECT_TRUE(fs::exists(fs::path(fire).parent_path().parent_path().parent_path().parent_path().string() +
                         "/inkwayg_android_" + version + "/constant.json"));
  host::content::Resources builtIn(out.path() + "/resources");
  EXPECT_TRUE(builtIn.text("Json/constant"));
  EXPECT_TRUE(builtIn.text("build/GameConfig"));
  EXPECT_FALSE(fs::exists(out.path() + "/resources/build/secrets.ab"));  // the key pair is compiled in, never shipped
}

TEST(PackBuilder, ManifestListsFullDependenciesNearestFirst) {
  TempDir root;
  std::string log;
  ASSERT_EQ(buildContent(root,
                         {{"build/GameConfig.json", kTestGameConfig},
                          {"P/Base.template.json", R"({"name": "Base"})"},
                          {"P/Mid.template.json", R"({"children": [{"template": "P/Base"}]})"},
                          {"P/Top.template.json", R"({"children": [{"template": "P/Mid"}, {"template": "P/Base"}]})"},
                          {"notes.md", "ignored"}},
                         &log),
            0)
      << log;
  auto pack = host::content::readPack(packFolder(root) + "/1.0.1");
  ASSERT_TRUE(pack);
  auto manifest = pack->assetAs<host::content::Manifest>();
  ASSERT_TRUE(manifest);
  EXPECT_EQ(*manifest->dependencies("p/top.ab"), (std::vector<std::string>{"p/mid.ab", "p/base.ab"}));
  EXPECT_EQ(*manifest->dependencies("p/mid.ab"), std::vector<std::string>{"p/base.ab"});
  EXPECT_TRUE(manifest->dependencies("p/base.ab")->empty());
  EXPECT_NE(readText(packFolder(root) + "/p/top.ab.manifest").find("- p/mid.ab\n- p/base.ab\n"), std::string::npos);
}

// A write that fails (here a folder stands where a changed pack goes) leaves the previous build whole: every
// changed file is written beside its place first and replaces the old one only once all are written. The builder
// says nothing was written and leaves no temporary file behind.
TEST(PackBuilder, AFailedWriteLeavesThePreviousBuildWhole) {
  std::map<std::string, std::string> content{{"build/GameConfig.json", kTestGameConfig},
                                             {"P/A.template.json", R"({"name": "A"})"},
                                             {"P/B.template.json", R"({"name": "B"})"},
                                             {"P/C.template.json", R"({"name": "C"})"}};
  TempDir root;
  ASSERT_EQ(buildContent(root, content), 0);
  const auto before = treeOf(root / "out");

  for (const char* name : {"A", "B", "C"})
    content[std::string("P/") + name + ".template.json"] = std::string(R"({"name": "New)") + name + "\"}";
  fs::remove(packFolder(root) + "/p/b.ab");
  fs::create_directories(packFolder(root) + "/p/b.ab/in-the-way");
  std::string log;
  EXPECT_EQ(buildContent(root, content, &log), 1);
  EXPECT_NE(log.find("p/b.ab: something that is not a file is in the way"), std::string::npos) << log;
  EXPECT_NE(log.find("nothing written; " + (root / "out") + " keeps its previous build"), std::string::npos) << log;
  auto after = treeOf(root / "out");
  auto expected = before;
  expected.erase("cdn/gmvrt_kiln/testkey/Fire/Android/1.0.1/p/b.ab");
  EXPECT_EQ(after, expected);  // a.ab and c.ab, before and after the failed one, keep their old bytes
}

// Every folder and file under `dir` (a folder as "name/"), to see that nothing was added, not even an empty folder.
std::map<std::string, std::string> everythingIn(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string rel = fs::relative(e.path(), dir).generic_string();
    if (e.is_directory()) {
      out[rel + "/"] = "";
    } else {
      out[rel] = readText(e.path().string());
    }
  }
  return out;
}

// A build that fails half-way through its writes (new packs in new folders are written before the one whose place a
// folder holds): the output is exactly as it was, files and folders, into an empty output or over an earlier build,
// and the builder says nothing was written.
TEST(PackBuilder, ABuildThatFailsHalfWayLeavesTheOutputAsItWas) {
  std::map<std::string, std::string> content{{"build/GameConfig.json", kTestGameConfig},
                                             {"A/One.template.json", R"({"name": "One"})"},
                                             {"Z/Late.template.json", R"({"name": "Late"})"}};
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "over an earlier build" : "into an empty output");
    TempDir root;
    if (earlier) {
      ASSERT_EQ(buildContent(root, content), 0);
    }
    content["B/New/Two.template.json"] = R"({"name": "Two"})";
    content["A/One.template.json"] = R"({"name": "One, changed"})";
    content["Z/Late.template.json"] = R"({"name": "Late, changed"})";
    fs::remove(packFolder(root) + "/z/late.ab");
    fs::create_directories(packFolder(root) + "/z/late.ab/in-the-way");
    const auto before = everythingIn(root / "out");
    std::string log;
    EXPECT_EQ(buildContent(root, content, &log), 1);
    EXPECT_NE(log.find("z/late.ab: something that is not a file is in the way"), std::string::npos) << log;
    EXPECT_NE(log.find("nothing written; " + (root / "out") + " keeps its previous build"), std::string::npos) << log;
    EXPECT_EQ(everythingIn(root / "out"), before);
    content.erase("B/New/Two.template.json");
  }
}

// The builder writes only into real folders: an OUT_DIR (or a folder in it) that is a link to somewhere else is
// refused before anything there is written or removed.
TEST(PackBuilder, RefusesToWriteThroughALinkedOutputFolder) {
  TempDir root;
  writeText(root / "elsewhere/keep.ab", "a user's file");
  writeText(root / "elsewhere2/resources/old.ab", "another");
  writeText(root / "content/build/GameConfig.json", kTestGameConfig);
  writeText(root / "content/P/A.template.json", R"({"name": "A"})");
  fs::create_directory_symlink(root / "elsewhere", root / "out");
  std::string log;
  EXPECT_EQ(runPackBuilder({root / "content", root / "out"}, &log), 1);
  EXPECT_NE(log.find("a link; the builder writes only into real folders"), std::string::npos) << log;
  EXPECT_EQ(treeOf(root / "elsewhere"), (std::map<std::string, std::string>{{"keep.ab", "a user's file"}}));

  fs::create_directories(root / "out2");
  fs::create_directory_symlink(root / "elsewhere2/resources", root / "out2/resources");
  EXPECT_EQ(runPackBuilder({root / "content", root / "out2"}, &log), 1);
  EXPECT_NE(log.find("out2/resources: a link"), std::string::npos) << log;
  EXPECT_EQ(readText(root / "elsewhere2/resources/old.ab"), "another");

  // Deeper down too: the folder one pack goes into.
  const fs::path packs = root / "out3/cdn/gmvrt_kiln/testkey/Fire/Android/1.0.1";
  fs::create_directories(packs);
  fs::create_directories(root / "elsewhere3");
  fs::create_directory_symlink(root / "elsewhere3", packs / "p");
  EXPECT_EQ(runPackBuilder({root / "content", root / "out3"}, &log), 1);
  EXPECT_NE(log.find("1.0.1/p: a link"), std::string::npos) << log;
  EXPECT_TRUE(fs::is_empty(root / "elsewhere3"));
}

// Hostile content trees: a link loop, a file name that is not UTF-8, a bad game key. Each is an error with its
// reason; the builder neither aborts nor loops.
TEST(PackBuilder, HostileContentTreesAreRefusedWithAReason) {
  {
    TempDir root;
    writeText(root / "content/build/GameConfig.json", kTestGameConfig);
    writeText(root / "content/P/A.template.json", R"({"name": "A"})");
    fs::create_directory_symlink(root / "content/P", root / "content/P/again");
    std::string log;
    EXPECT_EQ(runPackBuilder({root / "content", root / "out"}, &log), 1) << log;
    EXPECT_NE(log.find("a loop"), std::string::npos) << log;
  }
  {
    TempDir root;
    writeText(root / "content/build/GameConfig.json", kTestGameConfig);
    writeText(root / "content/P/Bad\xff\xfe.template.json", R"({"name": "A"})");
    std::string log;
    EXPECT_EQ(runPackBuilder({root / "content", root / "out"}, &log), 1) << log;
    EXPECT_NE(log.find("is not a usable asset path"), std::string::npos) << log;
  }
  for (const char* key : {"../../x", "a/b/cde", "..",
                          "abc\x01"
                          "def"}) {
    TempDir root;
    writeText(root / "content/P/A.template.json", R"({"name": "A"})");
    std::string log;
    EXPECT_EQ(runPackBuilder({root / "content", root / "out", "--plat", "Android", "--game-key", key}, &log), 1) << key;
    EXPECT_FALSE(fs::exists(root / "out")) << key;
  }
}

// A chain of includes deeper than the game decodes is refused by the builder (it walks the chain with its own
// stack, so a very long chain cannot run it out either).
TEST(PackBuilder, RefusesIncludeChainsDeeperThanTheGameLoads) {
  std::map<std::string, std::string> content{{"build/GameConfig.json", kTestGameConfig}};
  const size_t n = host::content::kMaxIncludeDepth + 1;
  for (size_t i = 0; i < n; ++i)
    content["C/T" + std::to_string(i) + ".template.json"] =
        i + 1 < n ? R"({"children": [{"template": "C/T)" + std::to_string(i + 1) + "\"}]}" : std::string("{}");
  TempDir root;
  std::string log;
  EXPECT_EQ(buildContent(root, content, &log), 1);
  EXPECT_NE(log.find("includes templates " + std::to_string(n) + " deep"), std::string::npos) << log;

  content.erase("C/T0.template.json");  // one less: just deep enough
  TempDir ok;
  EXPECT_EQ(buildContent(ok, content, &log), 0) << log;
}

struct Broken {
  std::map<std::string, std::string> files;
  const char* message;
};

void PrintTo(const Broken& b, std::ostream* os) { *os << b.message; }

class PackBuilderRefuses : public ::testing::TestWithParam<Broken> {};

TEST_P(PackBuilderRefuses, BrokenContentAndWritesNothing) {
  TempDir root;
  auto files = GetParam().files;
  files["build/GameConfig.json"] = kTestGameConfig;
  std::string log;
  EXPECT_EQ(buildContent(root, files, &log), 1);
  EXPECT_NE(log.find(GetParam().message), std::string::npos) << log;
  EXPECT_NE(log.find("inkway-pack: nothing written"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(root / "out"));
}

INSTANTIATE_TEST_SUITE_P(Cases, PackBuilderRefuses,
                         ::testing::Values(Broken{{{"A.template.json", R"({"children": [{"template": "Gone"}]})"}},
                                                  "includes \"Gone\", which is not a template"},
                                           Broken{{{"A.template.json", R"({"children": [{"template": "B"}]})"},
                                                   {"B.template.json", R"({"children": [{"template": "A"}]})"}},
                                                  "include each other in a loop"},
                                           Broken{{{"A.template.json", R"({"children": [{"position": 3}]})"}},
                                                  "a child node needs a \"name\""},
                                           Broken{{{"Data.json", "{not json"}}, "not valid JSON"},
                                           Broken{{{"UI/Page.template.json", "{}"}, {"ui/page.template.json", "{}"}},
                                                  "both make the pack \"ui/page.ab\""}));

}  // namespace

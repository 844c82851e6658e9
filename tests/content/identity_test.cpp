// One game everywhere: every text of the content tree (page and ad templates, tables, the legal documents) that
// names the game names it 墨路, and every age mark says 4+ (the age-rating page's and the privacy policy's rating).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/build_paths.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kName = "墨路";
constexpr int kAge = 4;

struct Finding {
  std::string file;
  std::string what;
};

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What in `text` contradicts the game's one name and one age rating.
std::vector<std::string> contradictions(const std::string& text) {
  std::vector<std::string> out;
  // Names the game has gone by: a title of Chinese characters ending in 小车 ("little car") is one of them.
  static const std::regex otherName("(画线|墨迹|画画|墨水)小车");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), otherName); it != std::sregex_iterator(); ++it)
    out.push_back("names the game " + it->str());
  // Age marks: "8+" as a text of its own, "N 周岁" in a document.
  static const std::regex mark("\"(\\d+)\\+\"");
  static const std::regex years("(\\d+) ?周岁");
  for (const std::regex* re : {&mark, &years})
    for (auto it = std::sregex_iterator(text.begin(), text.end(), *re); it != std::sregex_iterator(); ++it)
      if (std::stoi((*it)[1].str()) != kAge) out.push_back("an age rating of " + (*it)[1].str());
  return out;
}

std::vector<Finding> scan(const fs::path& root) {
  std::vector<Finding> found;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    const std::string ext = e.path().extension().string();
    if (ext != ".json" && ext != ".html" && ext != ".js") continue;
    for (std::string& what : contradictions(readAll(e.path())))
      found.push_back({fs::relative(e.path(), root).string(), std::move(what)});
  }
  return found;
}

TEST(ContentIdentity, TheCheckFindsEveryKindOfContradiction) {
  struct Case {
    const char* text;
    size_t found;
  } cases[] = {
      {R"({"text": "墨路"})", 0},
      {R"({"text": "画线小车"})", 1},
      {R"({"text": "墨迹小车 · 画一笔"})", 1},
      {R"({"text": "8+"})", 1},
      {R"({"text": "4+"})", 0},
      {"<p>本游戏适合 8 周岁以上的用户。</p>", 1},
      {"<p>本游戏适合 4 周岁以上的用户。</p>", 0},
      {R"({"notes": "C4+E4+G4/4"})", 0},  // a chord in a sound, not an age
  };
  for (const Case& c : cases) EXPECT_EQ(contradictions(c.text).size(), c.found) << c.text;
}

TEST(ContentIdentity, EveryPageAdAndDocumentNamesOneGameWithOneAgeRating) {
  const fs::path root = INKWAY_CONTENT_DIR;
  ASSERT_TRUE(fs::is_directory(root));
  for (const Finding& f : scan(root)) ADD_FAILURE() << f.file << " " << f.what << " (the game is " << kName << ", " << kAge << "+)";
  // The name the pages show is there at all: the home page, the loading page and the legal documents carry it.
  for (const char* file : {"UI/PageReady.template.json", "resources/UI/PageLoading.template.json",
                           "legal/kxAppCommon/privacy.html", "legal/app/common/agreement.html"})
    EXPECT_NE(readAll(root / file).find(kName), std::string::npos) << file;
}

}  // namespace

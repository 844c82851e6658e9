#include "game/core/Extensions.h"

#include "host/content/template.h"
#include "host/render/mesh_renderer.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include "host/core/context.h"

namespace {

// A whole text as a float (surrounding spaces allowed); nothing when it is not one.
std::optional<float> parseFloat(const std::string& s) {
  const char* begin = s.c_str();
  char* end = nullptr;
  errno = 0;
  const float v = std::strtof(begin, &end);
  if (end == begin || errno == ERANGE) return std::nullopt;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return std::nullopt;
  return v;
}

std::string format1(const char* before, const std::string& text, const char* after) { return before + text + after; }

}  // namespace

int Extensions::ToInt32(const std::string& str) {
  const char* begin = str.c_str();
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(begin, &end, 10);
  if (end == begin || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return 0;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0' ? static_cast<int>(v) : 0;
}

int Extensions::ToASCII(const std::string& str) {
  if (str.empty()) return 0;
  const auto c = static_cast<unsigned char>(str[0]);
  return c < 0x80 ? c : 63;
}

std::string Extensions_String::GetPathWithoutExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  if (const size_t dot = file.find_last_of('.'); dot != std::string::npos && dot > 0) file.resize(dot);
  return folder + "/" + file;
}

host::Vec3 Extensions_String::StringToVector3(const std::string& strV3) {
  // Split at "(", "," and ")": piece 0 is what comes before "(", pieces 1 to 3 are x, y and z.
  std::vector<std::string> pieces(1);
  for (char c : strV3) {
    if (c == '(' || c == ',' || c == ')')
      pieces.emplace_back();
    else
      pieces.back() += c;
  }
  auto piece = [&](size_t i) { return i < pieces.size() ? parseFloat(pieces[i]).value_or(0.f) : 0.f; };
  return {piece(1), piece(2), piece(3)};
}

std::string Extensions_String::DrawColor(const std::string& txt, const std::string& color) {
  return "<color=#" + color + ">" + txt + "</color>";
}

std::string Extensions_String::GetDoubleText(const std::string& str) {
  if (str.empty()) return "";
  size_t start = str.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(str[start]) & 0xC0) == 0x80) --start;
  const std::string last = str.substr(start);
  return last + last;
}

std::string Extensions_String::GetRichStr(const std::string& _str, StrOperatType _stp, int _size) {
  switch (_stp) {
    case StrOperatType::None:
      return "";
    case StrOperatType::Square1:
      return format1("[", _str, "]");
    case StrOperatType::Square2:
      return format1("【", _str, "】");
    case StrOperatType::Red:
      return DrawColor(_str, "ff0000ff");
    case StrOperatType::Yellow:
      return DrawColor(_str, "ffff00ff");
    case StrOperatType::BabyBlue:
      return DrawColor(_str, "00ffffff");
    case StrOperatType::Orange:
      return DrawColor(_str, "ffa500ff");
    case StrOperatType::Green:
      return DrawColor(_str, "008000ff");
    case StrOperatType::Size:
      return "<size=" + std::to_string(_size) + ">" + _str + "</size>";
    case StrOperatType::Italic:
      return format1("<i>", _str, "</i> ");
    case StrOperatType::Bold:
      return format1("<b>", _str, "</b> ");
  }
  return "";
}

std::unordered_map<const host::Node*, Extensions_Transform::MotherEntry>& Extensions_Transform::motherOfBall() {
  static host::PerEngine<std::unordered_map<const host::Node*, MotherEntry>> map;
  return *map;
}

void Extensions_Transform::SetMother(host::Node* child, host::Node* mother) {
  if (!child) return;
  // Entries of children that have gone are dropped as new ones come, so the map does not grow without bound
  // and a new node at a dead node's address never inherits its mother.
  auto& map = motherOfBall();
  std::erase_if(map, [](const auto& e) { return !e.second.child || !e.second.mother; });
  map[child] = {host::Weak<host::Node>(child), host::Weak<host::Node>(mother)};
}

host::Node* Extensions_Transform::GetMother(host::Node* child) {
  auto& map = motherOfBall();
  if (auto it = map.find(child); it != map.end() && it->second.child.get() == child)
    if (host::Node* m = it->second.mother.get()) return m;
  return child;
}

host::Node* Extensions_Transform::GetTransformInChild(host::Node* check, const std::string& name) {
  if (!check || !check->activeInHierarchy()) return nullptr;
  if (check->name() == name) return check;
  for (const auto& c : check->children())
    if (host::Node* hit = GetTransformInChild(c.get(), name)) return hit;
  return nullptr;
}

void Extensions_Transform::ResetLocal(host::Node* trans, host::Node* parent) {
  if (!trans) return;
  if (parent) trans->setParent(parent, false);
  trans->setLocalPosition(host::Vec3(0));
  trans->setLocalRotation(host::Quat(1, 0, 0, 0));
  trans->setLocalScale(host::Vec3(1));
}

void Extensions_Transform::Reset(host::Node* trans, host::Node* parent) {
  if (!trans) return;
  if (parent) trans->setParent(parent, false);
  trans->setPosition(host::Vec3(0));
  trans->setRotation(host::Quat(1, 0, 0, 0));
  trans->setLocalScale(host::Vec3(1));
}

host::Node* Extensions_Transform::placeNew(host::Node* parent, const host::content::Template& t) {
  host::Node* n = t.instantiate(parent);
  if (!n) return nullptr;
  n->setLocalPosition(host::Vec3(0));
  n->setLocalScale(host::Vec3(1));
  return n;
}

namespace {
void setMaterialBelow(host::Node* n, const std::shared_ptr<host::render::Material>& mat) {
  for (const auto& c : n->children()) {
    setMaterialBelow(c.get(), mat);
    if (auto* r = c->getComponent<host::render::MeshRenderer>()) r->setMaterial(mat);
  }
}
}  // namespace

void Extensions_Transform::SetMaterialAllChild(host::Node* parent, const std::shared_ptr<host::render::Material>& mat) {
  if (parent) setMaterialBelow(parent, mat);
}

void Extensions_Transform::SetMaterialAllChildAndSelf(host::Node* parent,
                                                      const std::shared_ptr<host::render::Material>& mat) {
  if (!parent) return;
  if (auto* r = parent->getComponent<host::render::MeshRenderer>()) r->setMaterial(mat);
  setMaterialBelow(parent, mat);
}

void Extensions_Transform::DesableAllChild(host::Node* parent) {
  if (!parent) return;
  std::vector<host::Weak<host::Node>> kids;
  for (const auto& c : parent->children()) kids.emplace_back(c.get());
  for (auto& k : kids)
    if (host::Node* n = k.get()) n->setActive(false);
}

void Extensions_Transform::ChangeAllChildParent(host::Node* parent, host::Node* newParent) {
  if (!parent) return;
  std::vector<host::Weak<host::Node>> kids;
  for (const auto& c : parent->children()) kids.emplace_back(c.get());
  for (auto& k : kids)
    if (host::Node* n = k.get()) n->setParent(newParent);
}

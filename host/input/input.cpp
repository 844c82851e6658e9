#include "host/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "host/core/log.h"
#include "host/input/script.h"
#include "host/render/screen.h"

namespace host::input {
namespace {

constexpr float kStickDeadZone = 0.2f;

struct KeyName {
  Key key;
  const char* name;
  SDL_Keycode code;
};
constexpr KeyName kKeys[] = {
    {Key::Backspace, "Backspace", SDLK_BACKSPACE},
    {Key::Delete, "Delete", SDLK_DELETE},
    {Key::Return, "Return", SDLK_RETURN},
    {Key::Escape, "Escape", SDLK_ESCAPE},
    {Key::Tab, "Tab", SDLK_TAB},
    {Key::Left, "Left", SDLK_LEFT},
    {Key::Right, "Right", SDLK_RIGHT},
    {Key::Up, "Up", SDLK_UP},
    {Key::Down, "Down", SDLK_DOWN},
    {Key::Home, "Home", SDLK_HOME},
    {Key::End, "End", SDLK_END},
    {Key::W, "W", SDLK_w},
    {Key::A, "A", SDLK_a},
    {Key::S, "S", SDLK_s},
    {Key::D, "D", SDLK_d},
    {Key::Space, "Space", SDLK_SPACE},
};

Key keyFromSdl(SDL_Keycode code) {
  if (code == SDLK_KP_ENTER) return Key::Return;
  for (auto& k : kKeys)
    if (k.code == code) return k.key;
  return Key::Count;
}

float stickValue(Sint16 raw) {
  const float v = std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f);
  if (std::abs(v) < kStickDeadZone) return 0;
  // Rescale past the dead zone so the stick still reaches full throttle.
  return std::copysign((std::abs(v) - kStickDeadZone) / (1 - kStickDeadZone), v);
}

// A window point (SDL's top-left coordinates, window units) in screen pixels with the origin bottom left.
Vec2 windowToScreen(Uint32 windowId, float x, float y) {
  SDL_Window* w = SDL_GetWindowFromID(windowId);
  float sx = 1, sy = 1;
  if (w) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_GL_GetDrawableSize(w, &dw, &dh);
    if (ww > 0 && wh > 0 && dw > 0 && dh > 0) {
      sx = float(dw) / float(ww);
      sy = float(dh) / float(wh);
    }
  }
  return Vec2(x * sx, float(render::Screen::height()) - y * sy);
}

}  // namespace

Key keyFromName(std::string_view name) {
  for (auto& k : kKeys)
    if (name == k.name) return k.key;
  return Key::Count;
}

InputSystem::InputSystem(bool useSdl) : m_useSdl(useSdl) {
  if (m_useSdl && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    logWarning(std::string("input: gamepads unavailable (") + SDL_GetError() + ")");
  }
}

InputSystem::~InputSystem() {
  for (void* c : m_controllers) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
  if (m_useSdl && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void InputSystem::pressPointer(Vec2 p) { m_pending.push_back({EventKind::Down, p}); }
void InputSystem::movePointer(Vec2 p) { m_pending.push_back({EventKind::Move, p}); }
void InputSystem::releasePointer() { m_pending.push_back({EventKind::Up, m_position}); }
void InputSystem::typeText(std::string_view utf8) { m_pendingText += utf8; }
void InputSystem::pressKey(Key k) {
  if (k < Key::Count) m_pendingKeys.push_back(k);
}

void InputSystem::setAxisOverride(std::string name, float value) {
  for (auto& [n, v] : m_overrides)
    if (n == name) {
      v = value;
      return;
    }
  m_overrides.emplace_back(std::move(name), value);
}

void InputSystem::clearAxisOverride(const std::string& name) {
  std::erase_if(m_overrides, [&](auto& o) { return o.first == name; });
}

void InputSystem::setScript(std::unique_ptr<ScriptRunner> script) { m_script = std::move(script); }

void InputSystem::startTextInput() {
  if (m_useSdl) SDL_StartTextInput();
}
void InputSystem::stopTextInput() {
  if (m_useSdl) SDL_StopTextInput();
}

float InputSystem::axis(std::string_view name) const {
  for (auto& [n, v] : m_overrides)
    if (n == name) return std::clamp(v, -1.0f, 1.0f);
  float keys = 0, pad = 0;
  if (name == "Vertical") {
    keys = float(keyHeld(Key::W) || keyHeld(Key::Up)) - float(keyHeld(Key::S) || keyHeld(Key::Down));
    pad = m_dpad.y != 0 ? m_dpad.y : m_stick.y;
  } else if (name == "Horizontal") {
    keys = float(keyHeld(Key::D) || keyHeld(Key::Right)) - float(keyHeld(Key::A) || keyHeld(Key::Left));
    pad = m_dpad.x != 0 ? m_dpad.x : m_stick.x;
  } else {
    return 0;
  }
  return std::clamp(keys != 0 ? keys : pad, -1.0f, 1.0f);
}

void InputSystem::onInput() {
  m_wentDown = m_wentUp = false;
  m_keyPressed.fill(false);
  m_text.clear();
  if (m_useSdl) pollSdl();
  if (m_script) m_script->runFrame(*this);
  m_text += m_pendingText;
  m_pendingText.clear();
  for (Key k : m_pendingKeys) m_keyPressed[size_t(k)] = true;
  m_pendingKeys.clear();
  applyPointerEvents();
  refreshTouches();
}

void InputSystem::applyPointerEvents() {
  // Moves are applied as they come; the first press or release ends this frame's share, unless it would repeat
  // the state we are already in (a press while held), which is dropped.
  bool transition = false;
  while (!m_pending.empty()) {
    PointerEvent e = m_pending.front();
    if (e.kind == EventKind::Move) {
      m_position = e.position;
      m_pending.pop_front();
      continue;
    }
    const bool down = e.kind == EventKind::Down;
    if (down == m_held) {
      m_pending.pop_front();
      continue;
    }
    if (transition) break;
    transition = true;
    m_pending.pop_front();
    m_held = down;
    if (down) {
      m_wentDown = true;
      m_position = e.position;
    } else {
      m_wentUp = true;
    }
  }
}

void InputSystem::refreshTouches() {
  m_touches.clear();
  if (!m_script && !m_fingers.empty()) {
    m_touches = m_fingers;
    return;
  }
  if (m_held) m_touches.push_back({0, m_position});
}

void InputSystem::pollSdl() {
  const bool scripted = m_script != nullptr;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        if (Engine* eng = Engine::current()) eng->quit(0);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (scripted || e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        if (e.type == SDL_MOUSEBUTTONDOWN)
          pressPointer(windowToScreen(e.button.windowID, float(e.button.x), float(e.button.y)));
        else {
          movePointer(windowToScreen(e.button.windowID, float(e.button.x), float(e.button.y)));
          releasePointer();
        }
        break;
      case SDL_MOUSEMOTION:
        if (scripted || e.motion.which == SDL_TOUCH_MOUSEID) break;
        movePointer(windowToScreen(e.motion.windowID, float(e.motion.x), float(e.motion.y)));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        if (scripted) break;
        fingerEvent(
            e.type == SDL_FINGERDOWN     ? FingerPhase::Down
            : e.type == SDL_FINGERMOTION ? FingerPhase::Move
                                         : FingerPhase::Up,
            int64_t(e.tfinger.fingerId),
            Vec2(e.tfinger.x * float(render::Screen::width()), (1 - e.tfinger.y) * float(render::Screen::height())));
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const Key k = keyFromSdl(e.key.keysym.sym);
        if (k == Key::Count) break;
        if (e.type == SDL_KEYDOWN) {
          m_keyPressed[size_t(k)] = true;  // repeats count as presses (input fields)
          m_keyHeld[size_t(k)] = true;
        } else {
          m_keyHeld[size_t(k)] = false;
        }
        break;
      }
      case SDL_TEXTINPUT:
        m_text += e.text.text;
        break;
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) m_controllers.push_back(c);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        controllerRemoved(e.cdevice.which);
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) m_stick.x = stickValue(e.caxis.value);
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) m_stick.y = -stickValue(e.caxis.value);  // SDL: down is +
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        const float v = e.type == SDL_CONTROLLERBUTTONDOWN ? 1.0f : 0.0f;
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_UP) m_dpad.y = v;
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_DOWN) m_dpad.y = -v;
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT) m_dpad.x = v;
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_LEFT) m_dpad.x = -v;
        break;
      }
      default:
        break;
    }
  }
}

void InputSystem::fingerEvent(FingerPhase phase, int64_t id, Vec2 p) {
  auto it = std::find_if(m_fingers.begin(), m_fingers.end(), [&](const Touch& t) { return t.id == id; });
  if (phase == FingerPhase::Down) {
    if (it == m_fingers.end()) m_fingers.push_back({id, p});
    if (m_primaryFinger < 0) {
      m_primaryFinger = id;
      pressPointer(p);
    }
  } else if (phase == FingerPhase::Move) {
    if (it != m_fingers.end()) it->position = p;
    if (id == m_primaryFinger) movePointer(p);
  } else {
    if (it != m_fingers.end()) m_fingers.erase(it);
    if (id == m_primaryFinger) {
      m_primaryFinger = -1;
      m_pending.push_back({EventKind::Move, p});
      releasePointer();
    }
  }
}

void InputSystem::controllerRemoved(int32_t instance) {
  for (auto it = m_controllers.begin(); it != m_controllers.end(); ++it) {
    auto* c = static_cast<SDL_GameController*>(*it);
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == instance) {
      SDL_GameControllerClose(c);
      m_controllers.erase(it);
      break;
    }
  }
  if (m_controllers.empty()) m_stick = m_dpad = Vec2(0);
}

// ---- read access ----------------------------------------------------------------------------------------------------

InputSystem* inputSystem() { return findSystem<InputSystem>(); }

bool pointerWentDown() { return inputSystem() && inputSystem()->pointerWentDown(); }
bool pointerWentUp() { return inputSystem() && inputSystem()->pointerWentUp(); }
bool pointerHeld() { return inputSystem() && inputSystem()->pointerHeld(); }
Vec2 pointerPosition() { return inputSystem() ? inputSystem()->pointerPosition() : Vec2(0); }
int touchCount() { return inputSystem() ? int(inputSystem()->touches().size()) : 0; }
Vec2 touchPosition(int index) {
  auto* s = inputSystem();
  if (!s || index < 0 || size_t(index) >= s->touches().size()) return Vec2(0);
  return s->touches()[size_t(index)].position;
}
float axis(std::string_view name) { return inputSystem() ? inputSystem()->axis(name) : 0; }
bool keyPressed(Key k) { return inputSystem() && inputSystem()->keyPressed(k); }
bool keyHeld(Key k) { return inputSystem() && inputSystem()->keyHeld(k); }
std::string typedText() { return inputSystem() ? inputSystem()->typedText() : std::string(); }

}  // namespace host::input

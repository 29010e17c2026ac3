// Keyboard, pad and mouse: SDL's devices read as DirectInput codes and pad
// bits, or the test's scripted input while a test drives it.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/core.h"

using platform::core::state;
using platform::core::testInput;

namespace {

// SDL scancode -> DirectInput key code.
const std::pair<SDL_Scancode, int> kKeyTable[] = {
    {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
    {SDL_SCANCODE_1, DIK_1},
    {SDL_SCANCODE_2, DIK_2},
    {SDL_SCANCODE_3, DIK_3},
    {SDL_SCANCODE_4, DIK_4},
    {SDL_SCANCODE_5, DIK_5},
    {SDL_SCANCODE_6, DIK_6},
    {SDL_SCANCODE_7, DIK_7},
    {SDL_SCANCODE_8, DIK_8},
    {SDL_SCANCODE_9, DIK_9},
    {SDL_SCANCODE_0, DIK_0},
    {SDL_SCANCODE_MINUS, DIK_MINUS},
    {SDL_SCANCODE_EQUALS, DIK_EQUALS},
    {SDL_SCANCODE_BACKSPACE, DIK_BACK},
    {SDL_SCANCODE_TAB, DIK_TAB},
    {SDL_SCANCODE_Q, DIK_Q},
    {SDL_SCANCODE_W, DIK_W},
    {SDL_SCANCODE_E, DIK_E},
    {SDL_SCANCODE_R, DIK_R},
    {SDL_SCANCODE_T, DIK_T},
    {SDL_SCANCODE_Y, DIK_Y},
    {SDL_SCANCODE_U, DIK_U},
    {SDL_SCANCODE_I, DIK_I},
    {SDL_SCANCODE_O, DIK_O},
    {SDL_SCANCODE_P, DIK_P},
    {SDL_SCANCODE_LEFTBRACKET, DIK_LBRACKET},
    {SDL_SCANCODE_RIGHTBRACKET, DIK_RBRACKET},
    {SDL_SCANCODE_RETURN, DIK_RETURN},
    {SDL_SCANCODE_LCTRL, DIK_LCONTROL},
    {SDL_SCANCODE_A, DIK_A},
    {SDL_SCANCODE_S, DIK_S},
    {SDL_SCANCODE_D, DIK_D},
    {SDL_SCANCODE_F, DIK_F},
    {SDL_SCANCODE_G, DIK_G},
    {SDL_SCANCODE_H, DIK_H},
    {SDL_SCANCODE_J, DIK_J},
    {SDL_SCANCODE_K, DIK_K},
    {SDL_SCANCODE_L, DIK_L},
    {SDL_SCANCODE_SEMICOLON, DIK_SEMICOLON},
    {SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, DIK_GRAVE},
    {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
    {SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH},
    {SDL_SCANCODE_Z, DIK_Z},
    {SDL_SCANCODE_X, DIK_X},
    {SDL_SCANCODE_C, DIK_C},
    {SDL_SCANCODE_V, DIK_V},
    {SDL_SCANCODE_B, DIK_B},
    {SDL_SCANCODE_N, DIK_N},
    {SDL_SCANCODE_M, DIK_M},
    {SDL_SCANCODE_COMMA, DIK_COMMA},
    {SDL_SCANCODE_PERIOD, DIK_PERIOD},
    {SDL_SCANCODE_SLASH, DIK_SLASH},
    {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},
    {SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY},
    {SDL_SCANCODE_LALT, DIK_LMENU},
    {SDL_SCANCODE_SPACE, DIK_SPACE},
    {SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL},
    {SDL_SCANCODE_F1, DIK_F1},
    {SDL_SCANCODE_F2, DIK_F2},
    {SDL_SCANCODE_F3, DIK_F3},
    {SDL_SCANCODE_F4, DIK_F4},
    {SDL_SCANCODE_F5, DIK_F5},
    {SDL_SCANCODE_F6, DIK_F6},
    {SDL_SCANCODE_F7, DIK_F7},
    {SDL_SCANCODE_F8, DIK_F8},
    {SDL_SCANCODE_F9, DIK_F9},
    {SDL_SCANCODE_F10, DIK_F10},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
    {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_RALT, DIK_RMENU},
    {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, DIK_HOME},
    {SDL_SCANCODE_UP, DIK_UP},
    {SDL_SCANCODE_PAGEUP, DIK_PRIOR},
    {SDL_SCANCODE_LEFT, DIK_LEFT},
    {SDL_SCANCODE_RIGHT, DIK_RIGHT},
    {SDL_SCANCODE_END, DIK_END},
    {SDL_SCANCODE_DOWN, DIK_DOWN},
    {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
    {SDL_SCANCODE_INSERT, DIK_INSERT},
    {SDL_SCANCODE_DELETE, DIK_DELETE},
    {SDL_SCANCODE_LGUI, 0xDB},
    {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},
};

// At most one pad is open at a time: a game controller if one is found, otherwise a raw joystick.
// Both are null when no pad is open.
SDL_GameController* g_controller = nullptr;
SDL_Joystick* g_joystick = nullptr;

// Does nothing while a pad is already open, so plugging in a second device never replaces the
// first. It also waits until SDL's joystick subsystem is initialised.
void openFirstPad() {
  if (g_controller || g_joystick) return;
  if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return;
  const int n = SDL_NumJoysticks();
  // Takes the first index SDL recognises as a game controller. If opening it fails, the loop moves
  // on to the next index.
  for (int i = 0; i < n && !g_controller; ++i) {
    if (SDL_IsGameController(i)) g_controller = SDL_GameControllerOpen(i);
  }
  // Falls back to a plain joystick only when no controller opened. It always uses index 0,
  // whatever kind of device that is.
  if (!g_controller && n > 0) g_joystick = SDL_JoystickOpen(0);
}

// Clears both handles after closing them, so the next openFirstPad searches again from scratch.
void closePad() {
  if (g_controller) SDL_GameControllerClose(g_controller);
  if (g_joystick) SDL_JoystickClose(g_joystick);
  g_controller = nullptr;
  g_joystick = nullptr;
}

// Reads the flag under the test input's mutex; the lock is released when the function returns, so
// callers must not already hold it.
bool testInputUsed() {
  std::lock_guard<std::mutex> lock(testInput().m);
  return testInput().used;
}

// Keys pressed while the last frame's messages were read. A tap pressed and
// released between two reads (a quick finger on a busy machine, a scripted
// key) never shows in the held state, so it reads as held for one frame.
bool g_tapped[SDL_NUM_SCANCODES] = {};

// Keys pressed while a text field was being edited belong to the field until
// released: typing a name must not quit the game (Escape) or toggle debug
// mode (N), and the Return that confirms it is not also a game key.
bool g_fieldKeys[SDL_NUM_SCANCODES] = {};
unsigned char g_fieldDik[256] = {};  // the same for scripted keys, under testInput().m

// A scripted key is set between frames and read by the game before the
// frame's messages reach the field, so it is claimed when first read.
void claimScriptedFieldKeys(const platform::core::TestInput& t) {
  // Read once, so every key in this pass is judged against the same field state.
  const bool typing = platform::core::textFieldActive();
  // A released key loses its claim. A key newly pressed (not down in prevKeys) while a field is
  // active is claimed. A key that was already held before typing began keeps its previous state,
  // so it stays a game key.
  for (int k = 0; k < 256; ++k) {
    if (!t.keys[k])
      g_fieldDik[k] = 0;
    else if (!t.prevKeys[k] && typing)
      g_fieldDik[k] = 1;
  }
}

}  // namespace

namespace platform::core {

void inputStartup() { openFirstPad(); }
void inputShutdown() { closePad(); }

// Returns true when the event is handled here and false to leave it to other handlers.
bool handleInputEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_JOYDEVICEADDED:
      openFirstPad();
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_JOYDEVICEREMOVED:
      // Any removal closes the open pad, even when a different device was unplugged. The first
      // available pad is then reopened.
      closePad();
      openFirstPad();
      return true;
    case SDL_TEXTINPUT:
      // Typed text reaches the field only from the real keyboard, never while a script drives
      // input.
      if (!testInputUsed()) textFieldText(dxUtf8ToSjis(e.text.text));
      return true;
    case SDL_KEYUP:
      if (e.key.keysym.scancode >= 0 && e.key.keysym.scancode < SDL_NUM_SCANCODES) {
        // A release clears the field claim even while a test runs, so a claim made before the
        // script started cannot stick.
        g_fieldKeys[e.key.keysym.scancode] = false;
      }
      return true;
    case SDL_KEYDOWN:
      // While scripted input is used, real key presses are left unhandled and never reach the text
      // field.
      if (testInputUsed()) return false;
      // Auto-repeats are skipped, so a key is claimed or tapped only on its first press. The
      // bounds check keeps the scancode inside both arrays.
      if (!e.key.repeat && e.key.keysym.scancode >= 0 && e.key.keysym.scancode < SDL_NUM_SCANCODES) {
        if (textFieldActive())
          g_fieldKeys[e.key.keysym.scancode] = true;
        else
          g_tapped[e.key.keysym.scancode] = true;
      }
      // The field's editing keys are passed on every press, repeats included, so holding Backspace
      // keeps deleting.
      if (e.key.keysym.scancode == SDL_SCANCODE_RETURN) textFieldKey(DIK_RETURN);
      if (e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER) textFieldKey(DIK_RETURN);
      if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) textFieldKey(DIK_ESCAPE);
      if (e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) textFieldKey(DIK_BACK);
      return true;
    default:
      return false;
  }
}

void inputNewFrame() {
  // Clearing here means a tap reads as held only in the frame whose messages recorded it.
  std::memset(g_tapped, 0, sizeof g_tapped);
  // Scripted key presses reach a text field like real ones.
  int pressed[3];
  int n = 0;
  {
    std::lock_guard<std::mutex> lock(testInput().m);
    auto& t = testInput();
    // Without a script there is nothing more to pass; real keys reached the field from the events.
    if (!t.used) return;
    claimScriptedFieldKeys(t);
    for (int k : {DIK_RETURN, DIK_ESCAPE, DIK_BACK}) {
      if (t.keys[k] && !t.prevKeys[k]) pressed[n++] = k;
    }
    // Once prevKeys matches keys, a scripted key that stays down counts as a new press only in the
    // first frame.
    std::memcpy(t.prevKeys, t.keys, sizeof t.keys);
  }
  // The field is called after the lock is released.
  for (int i = 0; i < n; ++i) textFieldKey(pressed[i]);
}

}  // namespace platform::core

// Fills keys256 with 1 for each DirectInput code that is down. Returns -1 for a null buffer and 0
// otherwise.
int dxGetKeyboardState(unsigned char* keys256) {
  if (!keys256) return -1;
  {
    std::lock_guard<std::mutex> lock(testInput().m);
    const auto& t = testInput();
    if (t.used) {
      claimScriptedFieldKeys(t);
      // A scripted key claimed by a text field reads as up to the game.
      for (int k = 0; k < 256; ++k) keys256[k] = g_fieldDik[k] ? 0 : t.keys[k];
      return 0;
    }
  }
  // Zeroed first, so unmapped codes read as up, as does everything before startup.
  std::memset(keys256, 0, 256);
  if (!state().started) return 0;
  int count = 0;
  const Uint8* sdlKeys = SDL_GetKeyboardState(&count);
  if (!sdlKeys) return 0;
  for (const auto& [sc, dik] : kKeyTable) {
    // Scancodes at or past SDL's reported count are treated as up.
    const bool held = (int)sc < count && sdlKeys[sc];
    // Dropping the claim on release here covers a key-up event that was never seen.
    if (!held) g_fieldKeys[sc] = false;
    // A key reads as down if it is held now or was tapped since the last frame, unless a text
    // field has claimed it.
    if ((held || g_tapped[sc]) && !g_fieldKeys[sc]) keys256[dik] = 1;
  }
  return 0;
}

int dxGetJoypadState(int padId) {
  {
    std::lock_guard<std::mutex> lock(testInput().m);
    // Only pad 1 exists; the scripted bits are returned as they are.
    if (testInput().used) return padId == PAD_ID_1 ? testInput().pad : 0;
  }
  if (padId != PAD_ID_1 || !state().started) return 0;
  // SDL axes run from about -32768 to 32767, so a stick must be pushed roughly halfway before it
  // counts as a direction.
  constexpr int kDead = 16000;
  int bits = 0;
  if (g_controller) {
    auto btn = [](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(g_controller, b) != 0; };
    const int ax = SDL_GameControllerGetAxis(g_controller, SDL_CONTROLLER_AXIS_LEFTX);
    const int ay = SDL_GameControllerGetAxis(g_controller, SDL_CONTROLLER_AXIS_LEFTY);
    // The d-pad and the left stick set the same direction bits, so either one moves.
    if (btn(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || ay > kDead) bits |= PAD_DOWN;
    if (btn(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || ax < -kDead) bits |= PAD_LEFT;
    if (btn(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || ax > kDead) bits |= PAD_RIGHT;
    if (btn(SDL_CONTROLLER_BUTTON_DPAD_UP) || ay < -kDead) bits |= PAD_UP;
    // The order a pad reports its buttons to DirectInput.
    const SDL_GameControllerButton order[8] = {SDL_CONTROLLER_BUTTON_A,
                                               SDL_CONTROLLER_BUTTON_B,
                                               SDL_CONTROLLER_BUTTON_X,
                                               SDL_CONTROLLER_BUTTON_Y,
                                               SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                               SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                                               SDL_CONTROLLER_BUTTON_BACK,
                                               SDL_CONTROLLER_BUTTON_START};
    // The button at index i sets PAD_BUTTON_1 << i; for example, X at index 2 sets PAD_BUTTON_1 <<
    // 2.
    for (int i = 0; i < 8; ++i) {
      if (btn(order[i])) bits |= PAD_BUTTON_1 << i;
    }
  } else if (g_joystick) {
    // The first two axes act as the stick. A hat, if present, is ORed in as well, so both can
    // press the same direction.
    if (SDL_JoystickNumAxes(g_joystick) >= 2) {
      const int ax = SDL_JoystickGetAxis(g_joystick, 0);
      const int ay = SDL_JoystickGetAxis(g_joystick, 1);
      if (ay > kDead) bits |= PAD_DOWN;
      if (ax < -kDead) bits |= PAD_LEFT;
      if (ax > kDead) bits |= PAD_RIGHT;
      if (ay < -kDead) bits |= PAD_UP;
    }
    if (SDL_JoystickNumHats(g_joystick) > 0) {
      const Uint8 hat = SDL_JoystickGetHat(g_joystick, 0);
      if (hat & SDL_HAT_DOWN) bits |= PAD_DOWN;
      if (hat & SDL_HAT_LEFT) bits |= PAD_LEFT;
      if (hat & SDL_HAT_RIGHT) bits |= PAD_RIGHT;
      if (hat & SDL_HAT_UP) bits |= PAD_UP;
    }
    // Buttons past the eighth are ignored, since only eight button bits are produced.
    const int n = std::min(8, SDL_JoystickNumButtons(g_joystick));
    for (int i = 0; i < n; ++i) {
      if (SDL_JoystickGetButton(g_joystick, i)) bits |= PAD_BUTTON_1 << i;
    }
  }
  return bits;
}

int dxGetMousePosition(int* x, int* y) {
  int mx = 0, my = 0;
  bool fromTest = false;
  {
    std::lock_guard<std::mutex> lock(testInput().m);
    if (testInput().used) {
      mx = testInput().mouseX;
      my = testInput().mouseY;
      fromTest = true;
    }
  }
  if (!fromTest && state().started) {
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    float lx = 0, ly = 0;
    // Converts window pixels to the renderer's logical coordinates, so window scaling does not
    // shift the position. The cast truncates toward zero.
    SDL_RenderWindowToLogical(state().renderer, wx, wy, &lx, &ly);
    mx = (int)lx;
    my = (int)ly;
  }
  // Either pointer may be null; that coordinate is then skipped. The function always returns 0.
  if (x) *x = mx;
  if (y) *y = my;
  return 0;
}

int dxGetMouseButtons() {
  {
    std::lock_guard<std::mutex> lock(testInput().m);
    if (testInput().used) return testInput().mouseButtons;
  }
  if (!state().started) return 0;
  const Uint32 b = SDL_GetMouseState(nullptr, nullptr);
  int bits = 0;
  // Only the left, right and middle buttons are mapped; other buttons are dropped.
  if (b & SDL_BUTTON(SDL_BUTTON_LEFT)) bits |= MOUSE_LEFT;
  if (b & SDL_BUTTON(SDL_BUTTON_RIGHT)) bits |= MOUSE_RIGHT;
  if (b & SDL_BUTTON(SDL_BUTTON_MIDDLE)) bits |= MOUSE_MIDDLE;
  return bits;
}

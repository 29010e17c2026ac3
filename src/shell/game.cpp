#include "shell/game.h"

#include "platform/dx.h"
#include "platform/memory.h"
#include "shell/keys.h"
#include "shell/scene_factory.h"
#include "shell/session.h"
#include "shell/system_data.h"

#ifndef BRINDLEWICK_ARCHIVE_KEY
#define BRINDLEWICK_ARCHIVE_KEY "BrndWick"
#endif

Game* theGame = nullptr;
Session Game::sessionState;

Session& session() { return Game::sessionState; }

const char* const kPrivateFonts[5] = {
    "Font/slayer11.ttf",          "Font/cinecaption227.ttf", "Font/mobog.ttc",
    "Font/AK-Japonesque149f.TTF", "Font/RiiPopkkR.otf",
};

namespace {

// Stands in as the bottom scene when no title is registered.
class EmptyScene : public SceneController {
 public:
  explicit EmptyScene(Game* g) {
    game = g;
    data = new SceneData();
    draw = new SceneDraw(data);
  }
};

// The joypad folding: each set bit adds 1 to its key's snapshot byte.
struct PadFold {
  int bit;
  int key;
};
constexpr PadFold kPadFolds[] = {
    {PAD_UP, DIK_UP},      {PAD_RIGHT, DIK_RIGHT},       {PAD_DOWN, DIK_DOWN},  {PAD_LEFT, DIK_LEFT},
    {PAD_BUTTON_1, DIK_V}, {PAD_BUTTON_2, DIK_Z},        {PAD_BUTTON_3, DIK_X}, {PAD_BUTTON_4, DIK_C},
    {PAD_BUTTON_5, DIK_M}, {PAD_BUTTON_6, DIK_RCONTROL}, {PAD_BUTTON_4, DIK_B},
};

}  // namespace

struct Game::FpsState {
  FpsController controller;
};

Game::Game() : sceneStack(new SceneStack()), fps_(nullptr) { theGame = this; }

Game::~Game() {
  clearScenes();
  delete sceneStack;
  delete fps_;
  if (theGame == this) theGame = nullptr;
}

void Game::clearScenes() {
  for (SceneController*& slot : sceneStack->slots) {
    delete slot;
    slot = nullptr;
  }
}

int Game::updateKeys() {
  unsigned char snapshot[256] = {};
  dxGetKeyboardState(snapshot);
  for (const PadFold& fold : kPadFolds) {
    if (dxGetJoypadState(PAD_ID_1) & fold.bit) snapshot[fold.key] += 1;
  }
  // A key held on the keyboard and through the pad reads 2 and counts as up.
  for (int i = 0; i < 256; ++i) keyCount[i] = snapshot[i] == 1 ? keyCount[i] + 1 : 0;
  return 0;
}

void Game::changeScene(SceneController* controller, unsigned char pop, unsigned char keepBelow) {
  SceneController** slots = sceneStack->slots;
  if (pop == 1) {
    for (int i = SceneStack::kSlots - 1; i >= 0; --i) {
      if (!slots[i]) continue;
      if (i == 0 && !controller) break;  // the bottom scene is only replaced
      delete slots[i];
      slots[i] = nullptr;
      // A screen handed over: what it held goes back to the system, so a
      // long session does not keep every battle's freed pages.
      if (i == 0) platform::releaseFreeMemory();
      break;
    }
  }
  if (controller) {
    int free = -1;
    for (int i = 0; i < SceneStack::kSlots; ++i) {
      if (!slots[i]) {
        free = i;
        break;
      }
    }
    if (free < 0) {
      delete controller;  // a push onto a full stack is dropped
    } else {
      if (free > 0 && slots[free - 1]) slots[free - 1]->updateFlag = keepBelow;
      slots[free] = controller;
      controller->updateFlag = 1;
    }
  }
  if (!slots[1] && slots[0]) slots[0]->updateFlag = 1;
}

void Game::pushOverlay(SceneController* controller, unsigned char keepBelow) {
  changeScene(controller, 0, keepBelow);
}

void Game::popOverlay() { changeScene(nullptr, 1, 0); }

FpsController::FpsController() : textColour(dxGetColor(255, 255, 255)) {}

float FpsController::update() {
  frames += 1;
  if (interval < lastTime - lastFpsTime) {
    fps = frames / static_cast<float>(lastTime - lastFpsTime) * 1000;
    lastFpsTime = lastTime;
    frames = 0;
  }
  now = dxGetMilliseconds();
  wait = waitBase + lastTime - now;
  if (wait > 0) dxWaitMilliseconds(wait);
  lastTime = dxGetMilliseconds();
  if (session().debugMode) dxDrawFormattedText(textX, textY, textColour, "fps:%0.1f", fps);
  return fps;
}

void setupPlatform() {
  dxSetWindowMode(session().windowModeSetting);
  dxSetScreenMode(800, 600, 32, 60);
  dxSetWindowCaption("Brindlewick ver.1.0.7");
  if (!session().debugMode) dxSetLogFileEnabled(0);
  dxSetArchiveExtension("dat");
  dxSetArchiveKey(BRINDLEWICK_ARCHIVE_KEY);
  dxSetRunWhileInactive(1);
  dxSetWindowIcon(101);
  dxSetWindowStyle(0);
  dxSetDrawArea(0, 0, 800, 600);
  dxSetModeChangeResetsGraphics(0);
  dxSetTextureFilter(1);
  dxSetImeEnabled(1);
  dxStart();
  dxSetDrawTarget(SCREEN_BACK);
  dxSetDefaultFontType(FONT_ANTIALIAS_EDGE);
}

namespace {
// Which private fonts were found and registered: absent files are skipped at
// start, so they are not "failed removals" at the end.
bool fontRegistered[5] = {};
}  // namespace

void Game::startUp() {
  for (int i = 0; i < 5; ++i) fontRegistered[i] = dxAddFontFile(kPrivateFonts[i]) == 1;
  setupPlatform();
  delete fps_;
  fps_ = new FpsState();
  slowCount = 0;
  skipDraw = false;
  SceneController* title = sceneFactory().title ? sceneFactory().title(this) : new EmptyScene(this);
  title->game = this;
  sceneStack->slots[0] = title;
  title->updateFlag = 1;
  // The frame clock starts once the title is built: its loading is no part
  // of the first frame, which would otherwise always be skipped as slow.
  lastTickUs = dxGetMicroseconds();
  dxTakeWaitIdleMicroseconds();
}

bool Game::iterate() {
  if (dxClearScreen() != 0) return false;
  updateKeys();
  if (keyCount[DIK_ESCAPE] != 0 || quit == 1) return false;

  if (dxIsWindowActive() == 1) {
    for (int i = 0; i < SceneStack::kSlots; ++i) {
      SceneController* c = sceneStack->slots[i];
      if (c && c->updateFlag == 1) stepScene(c);
    }
  }

  // The frame's own time: measured in microseconds, less the time the pacing
  // wait stood idle. The wait ends on a fixed 16 ms deadline, so with the idle
  // time counted a kept-up frame measured 16 ms plus however much longer this
  // frame's flip took than the last one's, and a flip that varies by more than
  // 0.67 ms (as presenting to an X server does) made it look slow. A frame that
  // did not need to wait is measured whole, as before.
  const double elapsed =
      static_cast<double>(dxGetMicroseconds() - lastTickUs - dxTakeWaitIdleMicroseconds()) / 1000.0;
  if (elapsed > 16.6666666666) {
    ++slowCount;
    if (slowCount < 30) {
      skipDraw = true;
    } else {
      slowCount = 0;
    }
  }
  lastTickUs = dxGetMicroseconds();

  if (!skipDraw) {
    for (int i = 0; i < SceneStack::kSlots; ++i) {
      SceneController* c = sceneStack->slots[i];
      if (c && c->skipDrawOnce != 1 && c->draw) c->draw->draw(c->mode);
    }
    for (SceneController* c : sceneStack->slots) {
      if (c) c->skipDrawOnce = 0;
    }
  }

  fps_->controller.update();
  if (!skipDraw) {
    dxFlipScreen();
    ++drawnFrames;
  }
  countPlayFrame();
  skipDraw = false;
  if (dxIsWindowActive() == 1) ++session().activeFrameCount;
  dxClearScreenLog();
  return dxProcessMessages() == 0;
}

void Game::shutDown() {
  bool allRemoved = true;
  for (int i = 0; i < 5; ++i) {
    if (!fontRegistered[i]) continue;
    fontRegistered[i] = false;
    if (dxRemoveFontFile(kPrivateFonts[i]) == 0) {
      allRemoved = false;
      break;
    }
  }
  // No font-change broadcast is needed here: the fonts were never shared
  // with other programs.
  if (!allRemoved) dxMessageBox("remove failure", "");
  dxEnd();
}

void Game::run() {
  startUp();
  if (dxProcessMessages() == 0) {
    while (iterate()) {
    }
  }
  shutDown();
}

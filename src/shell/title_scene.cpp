#include "shell/title_scene.h"

#include <cmath>

#include "platform/dx.h"
#include "shell/game.h"
#include "shell/keys.h"
#include "shell/scene_factory.h"
#include "shell/session.h"
#include "shell/system_data.h"

namespace {

// Percent setting to the platform's 0..255 volume.
int volume(int percent) { return static_cast<int>(percent * 2.55); }

int loadSound(const char* path) { return dxLoadSound(path, 3, -1); }

// The logo is shown only while the game's first frames last.
constexpr unsigned kLogoEnd = 260;
constexpr unsigned kFadeFrames = 85;
constexpr int kStartStill = 120;
constexpr int kStartEnd = 220;

struct StageJump {
  int key;
  const char* stage;
};
constexpr StageJump kStageJumps[] = {
    {DIK_1, "STAGE1"},  {DIK_2, "STAGE2"},  {DIK_3, "STAGE3"},  {DIK_4, "STAGE4"}, {DIK_5, "STAGE5"},
    {DIK_6, "STAGE6"},  {DIK_7, "STAGE7"},  {DIK_8, "STAGE8"},  {DIK_9, "STAGE9"}, {DIK_0, "STAGE10"},
    {DIK_Q, "STAGE11"}, {DIK_W, "STAGE12"}, {DIK_E, "STAGE13"},
};

// The title's sounds are decoded on the loading threads: decoding the music
// took longer than the rest of the start. Nothing of them is heard before the
// logo has shown; a sound still loading does not play, and the music is
// started again every frame until it does.
int loadSoundInBackground(const char* path) {
  dxSetAsyncLoad(1);
  const int handle = loadSound(path);
  dxSetAsyncLoad(0);
  return handle;
}

// The pictures load there too, so the window shows at once: the first frame
// draws the logo fully transparent, and the draw waits for them only when
// one would be seen.
int loadImageInBackground(const char* path) {
  dxSetAsyncLoad(1);
  const int handle = dxLoadImage(path, 0);
  dxSetAsyncLoad(0);
  return handle;
}

}  // namespace

TitleSceneData::TitleSceneData()
    : logoImage(loadImageInBackground("Resource/画像/背景/circle_logo.png")),
      titleImage(loadImageInBackground("Resource/画像/背景/title.png")),
      titleLogoImage(loadImageInBackground("Resource/画像/背景/title_logo.png")) {
  upArrowImages[0] = loadImageInBackground("Resource/画像/システム関連/up_light.png");
  upArrowImages[1] = loadImageInBackground("Resource/画像/システム関連/up.png");
  downArrowImages[0] = loadImageInBackground("Resource/画像/システム関連/down_light.png");
  downArrowImages[1] = loadImageInBackground("Resource/画像/システム関連/down.png");
  for (const char* path :
       {"Resource/画像/システム関連/start.png", "Resource/画像/システム関連/collection.png",
        "Resource/画像/システム関連/option.png", "Resource/画像/システム関連/game_end.png"}) {
    menuImages.push_back(loadImageInBackground(path));
  }
  // Queued after the pictures, so the logo's voice, started on the first
  // frame, usually starts before the music's decoding holds the decoders'
  // lock.
  bgm = loadSoundInBackground("Resource/音響/BGM/Brindlewick.mp3");
  cursorSound = loadSoundInBackground("Resource/音響/SE/cursol01.wav");
  dxSetSoundVolume(volume(session().seVolume), cursorSound);
  startSound = loadSoundInBackground("Resource/音響/SE/game_start.wav");
  dxSetSoundVolume(volume(session().seVolume), startSound);
}

TitleSceneData::~TitleSceneData() {
  for (int image : {logoImage, titleImage, titleLogoImage, upArrowImages[0], upArrowImages[1],
                    downArrowImages[0], downArrowImages[1]}) {
    dxDeleteImage(image);
  }
  for (int image : menuImages) dxDeleteImage(image);
  // The music and the start sound go with the next scene's sound clean-up.
  dxDeleteSound(cursorSound);
  menuImages.clear();
}

TitleSceneDraw::TitleSceneDraw(TitleSceneData* data) : SceneDraw(data), title_(data) {}

void TitleSceneDraw::draw(int mode) {
  const unsigned f = session().activeFrameCount;
  TitleSceneData& d = *title_;
  // Every drawn frame, so the option screen's sliders are heard at once.
  dxSetSoundVolume(volume(session().bgmVolume), d.bgm);
  dxSetSoundVolume(volume(session().seVolume), d.cursorSound);

  awaitPictures();
  if (mode == TITLE_LOGO && f < kLogoEnd) {
    dxDrawImage(0, 0, d.logoImage, 1);
    return;
  }
  if (mode == TITLE_STARTING) {
    if (d.waveAmplitudeStart == 0) d.waveAmplitudeStart = f;
    drawWave(static_cast<int>(2 * (f - d.waveAmplitudeStart)), 3);
  } else {
    dxDrawImage(0, 0, d.titleImage, 1);
  }
  dxDrawImage(0, 0, d.titleLogoImage, 1);
  dxDrawImage(285, 500, d.menuImages[static_cast<size_t>(d.cursor)], 1);
  dxDrawImage(380, 480, d.upArrowImages[d.upMoved], 1);
  dxDrawImage(380, 560, d.downArrowImages[d.downMoved], 1);
}

void TitleSceneDraw::awaitPictures() {
  TitleSceneData& d = *title_;
  if (d.picturesReady) return;
  int blend = BLEND_NONE, alpha = 255;
  dxGetDrawBlendMode(&blend, &alpha);
  if (blend == BLEND_ALPHA && alpha == 0) return;  // nothing would be seen yet
  for (int image : {d.logoImage, d.titleImage, d.titleLogoImage, d.upArrowImages[0], d.upArrowImages[1],
                    d.downArrowImages[0], d.downArrowImages[1]}) {
    dxWaitHandleAsyncLoad(image);
  }
  for (int image : d.menuImages) dxWaitHandleAsyncLoad(image);
  d.picturesReady = true;
}

void TitleSceneDraw::drawWave(int amplitude, int factor) {
  const unsigned f = session().activeFrameCount;
  TitleSceneData& d = *title_;
  if (d.wavePhaseStart == 0) d.wavePhaseStart = f;
  // Odd rows stay cleared, so the picture turns into swinging stripes.
  for (int i = 0; i <= 596; i += 2) {
    const int step = static_cast<int>(f + static_cast<unsigned>(i) - d.wavePhaseStart);
    const int x = static_cast<int>(amplitude * std::cos(step / 180.0 * 3.1415927410125732 * factor));
    dxDrawImagePart(x, i, 0, i, 800, 1, d.titleImage, 1, 0);
  }
}

TitleSceneController::TitleSceneController(Game* g) {
  game = g;
  session().mouseLeftLatch = 0;
  session().mouseRightLatch = 0;
  title_ = new TitleSceneData();
  data = title_;
  draw = new TitleSceneDraw(title_);
  dxSetBlendMode(BLEND_ALPHA, 0);
  dxSetDrawBrightness(255, 255, 255);
  mode = TITLE_LOGO;
}

void TitleSceneController::update() {
  const unsigned f = session().activeFrameCount;
  TitleSceneData& d = *title_;
  const SceneFactory& screens = sceneFactory();

  if (keyPressed(DIK_SPACE) && mode == TITLE_LOGO) {
    dxSetBlendMode(BLEND_ALPHA, 255);
    mode = TITLE_FADE_IN;
  }

  if (f <= kLogoEnd && mode == TITLE_LOGO) {
    if (dxIsMusicPlaying() == 0 && !session().logoVoicePlayed) {
      session().logoVoicePlayed = true;
      dxPlayMusic("Resource/音響/SE/circle_voice.wav", PLAY_BACKGROUND);
      dxSetMusicVolume(volume(session().seVolume));
    }
    // In over frames 0..85, held until 150, out until 201 (the platform clamps).
    const int fi = static_cast<int>(f);
    dxSetBlendMode(BLEND_ALPHA, fi < 150 ? 3 * fi : 5 * (201 - fi));
    return;
  }
  if (mode == TITLE_LOGO) {
    mode = TITLE_FADE_IN;
    phaseStart = f;
  }

  if (dxIsSoundPlaying(d.bgm) == 0 && mode != TITLE_LOGO && mode != TITLE_STARTING) {
    dxPlaySound(d.bgm, PLAY_LOOP, 1);
  }

  if (mode == TITLE_FADE_IN) {
    if (f - phaseStart > kFadeFrames) {
      mode = TITLE_MENU;
      phaseStart = f;
    } else {
      dxSetBlendMode(BLEND_ALPHA, static_cast<int>(3 * (f - phaseStart)));
      return;  // no menu input while fading in
    }
  }

  if (mode == TITLE_STARTING) {
    const int t = static_cast<int>(f - phaseStart);
    if (t > kStartStill) dxSetBlendMode(BLEND_ALPHA, 3 * (205 - t));
    if (t > kStartEnd) {
      dxSetBlendMode(BLEND_ALPHA, 255);
      mode = TITLE_LEAVING;
    }
  }
  if (mode == TITLE_LEAVING) {
    if (screens.stageSelect) {
      game->changeScene(screens.stageSelect(game), 1, 0);
    } else {
      mode = TITLE_MENU;  // no stage select in this build: back to the menu
    }
    return;
  }
  if (mode == TITLE_STARTING) return;

  d.upMoved = 0;
  d.downMoved = 0;
  if (keyRepeat(DIK_DOWN)) {
    dxPlaySound(d.cursorSound, PLAY_BACKGROUND, 1);
    d.cursor = d.cursor == MENU_GAME_END ? MENU_START : d.cursor + 1;
    d.downMoved = 1;
  } else if (keyRepeat(DIK_UP)) {
    dxPlaySound(d.cursorSound, PLAY_BACKGROUND, 1);
    d.cursor = d.cursor == MENU_START ? MENU_GAME_END : d.cursor - 1;
    d.upMoved = 1;
  }

  // A confirm needs the key held into its second frame.
  if (keyCount(DIK_RETURN) == 2 || keyCount(DIK_Z) == 2) {
    dxSetBlendMode(BLEND_ALPHA, 255);
    switch (d.cursor) {
      case MENU_START:
        if (screens.stageSelect) {
          mode = TITLE_STARTING;
          dxStopSound(d.bgm);
          dxSetSoundVolume(volume(session().seVolume), d.startSound);
          dxPlaySound(d.startSound, PLAY_BACKGROUND, 1);
          phaseStart = f;
        }
        break;
      case MENU_COLLECTION:
        if (screens.collection) {
          game->changeScene(screens.collection(game), 1, 0);
          return;
        }
        break;
      case MENU_OPTION:
        if (screens.option) {
          session().overlayActive = true;
          game->pushOverlay(screens.option(game, 0), 0);
          // The cursor is still on option: a debug jump now would replace
          // the overlay just opened rather than the title.
          return;
        }
        break;
      case MENU_GAME_END:
        game->quit = 1;
        break;
    }
  }

  if (session().debugMode && d.cursor == MENU_OPTION && screens.battle) {
    for (const StageJump& jump : kStageJumps) {
      if (!keyPressed(jump.key)) continue;
      game->changeScene(screens.battle(game, jump.stage), 1, 0);
      dxStopMusic();
      return;
    }
  }
}

void registerTitleScene() {
  sceneFactory().title = [](Game* g) -> SceneController* { return new TitleSceneController(g); };
}

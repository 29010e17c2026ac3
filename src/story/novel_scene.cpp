/*
 * Plays a story script over layered pictures. The data owns the character, background, message,
 * name and page-feed layers, two fonts and five card pictures. The draw paints them back to front,
 * each at its layer's alpha. Each frame the controller first turns a missing script into an exit,
 * then takes at most one exit the script reader asked for (close the overlay, the ending movie,
 * the title, a battle, stage select) and returns. Otherwise it handles the window toggle and page
 * advance, then either counts down a wait or steps the script.
 */
#include "story/novel_scene.h"

#include <cmath>
#include <cstring>

#include "platform/dx.h"
#include "shell/game.h"
#include "shell/scene_factory.h"
#include "shell/session.h"
#include "shell/system_data.h"
#include "story/script_reader.h"

const char* const kReleaseMessageScript = "解放メッセージ.txt";
const char* const kEndingMovie = "Resource/動画/エンディング.ogv";

namespace {

const char* const kNameWindowPicture = "Resource/画像/システム関連/ネームウィンドウ.png";
const char* const kPageFeedPicture = "Resource/画像/システム関連/ページ送り.png";
const char* const kMessageWindowPicture = "Resource/画像/システム関連/メッセージウィンドウ.png";
const char* const kCardPictures[5] = {
    "Resource/画像/システム関連/トランプ/トランプ１.png",
    "Resource/画像/システム関連/トランプ/トランプ２.png",
    "Resource/画像/システム関連/トランプ/トランプ３.png",
    "Resource/画像/システム関連/トランプ/トランプ４.png",
    "Resource/画像/システム関連/トランプ/トランプ５.png",
};

// Truncates toward zero like a cast, but a value a script pushed out of
// range cannot overflow the int.
int toInt(double v) {
  // NaN is the only value unequal to itself, so it maps to 0; the two bounds catch infinities and
  // values the cast could not hold.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

void deleteLayerPictures(BaseLayer* layer) {
  if (!layer) return;
  for (int handle : layer->images) dxDeleteImage(handle);
}

SceneController* makeStory(Game* game, const std::string& scriptName) {
  return new NovelSceneController(game, scriptName);
}

}  // namespace

void registerStoryScenes() { sceneFactory().story = &makeStory; }

// ---------------------------------------------------------------- layers

CharactorLayer::CharactorLayer() {
  x = 100.0;
  y = 0.0;
  alpha = 0.0;
  brightness = 180;
}

// ------------------------------------------------------------------ data

NovelSceneData::NovelSceneData(const std::string& name) : scriptName(name) {
  pageWaitIcon = 0;
  // The tweens below address slots 0 and 1, so kStoryInitialCharacters must be at least two.
  for (int i = 0; i < kStoryInitialCharacters; ++i) characters.push_back(new CharactorLayer());
  background = new BackGroundLayer();
  messageWindow = new MessageLayer();
  nameWindow = new MessageLayer();
  pageFeed = new MessageLayer();

  characters[0]->addTween(100, 1, TWEEN_X);
  characters[1]->addTween(400, 1, TWEEN_X);
  background->addTween(0, 0, TWEEN_X);

  textFont = dxCreateFont("MoboGothic", 24, 3, FONT_ANTIALIAS, -1, -1, 0, -1);
  nameFont = dxCreateFont("MoboGothic", 20, 5, FONT_ANTIALIAS, -1, -1, 0, -1);

  nameWindow->addImage(kNameWindowPicture);
  pageFeed->addImage(kPageFeedPicture);
  for (int i = 0; i < 5; ++i) cardImages[i] = dxLoadImage(kCardPictures[i], 0);

  // The window picture is loaded here only for its size; フレームロード
  // gives the window its picture.
  int screenW = 800, screenH = 600;
  dxGetScreenSize(&screenW, &screenH);
  int probe = dxLoadImage(kMessageWindowPicture, 0);
  int w = 0, h = 0;
  dxGetImageSize(probe, &w, &h);
  if (probe != -1) dxDeleteImage(probe);
  messageWindow->x = (screenW - w) / 2;
  // Centred across the screen and lifted 12 pixels per whole 600 of screen height above the
  // bottom: on 800x600 a 700x150 window lands at x 50, y 438. A screen under 600 high gets no
  // margin.
  messageWindow->y = screenH - (screenH / 600) * 12 - h;

  std::memset(commonSwitches, 0, sizeof commonSwitches);
  commonSwitches[0] = 1;

  for (CharactorLayer* c : characters) layers.push_back(c);
  layers.push_back(background);
  layers.push_back(messageWindow);
  layers.push_back(nameWindow);
  layers.push_back(pageFeed);

  session().easingMode = EASE_LINEAR;
}

NovelSceneData::~NovelSceneData() {
  for (CharactorLayer* c : characters) {
    deleteLayerPictures(c);
    deleteLayerPictures(c->subLayer);
  }
  for (MessageLayer* m : {messageWindow, nameWindow, pageFeed}) deleteLayerPictures(m);
  deleteLayerPictures(background);
  for (int card : cardImages) dxDeleteImage(card);
  layers.clear();
  // The music is stopped only while no overlay is flagged active.
  if (!session().overlayActive) dxStopMusic();
  dxDeleteHandle(textFont);
  dxDeleteHandle(nameFont);
  for (CharactorLayer* c : characters) delete c;
  characters.clear();
  delete background;
  delete messageWindow;
  delete nameWindow;
  delete pageFeed;
}

CharactorLayer* NovelSceneData::addCharacter() {
  CharactorLayer* c = new CharactorLayer();
  characters.push_back(c);
  // A new character goes into both lists, so the draw, which walks characters, shows it and the
  // destructor deletes it with the others.
  layers.push_back(c);
  return c;
}

// ------------------------------------------------------------------ draw

NovelSceneDraw::NovelSceneDraw(NovelSceneData* d) : SceneDraw(d), novel(d) {}

void NovelSceneDraw::drawPortrait(const BaseLayer& g, const CharactorLayer& owner, int blend) {
  for (int picture : g.images) {
    // A character that is not speaking is drawn at its own brightness (180 from the constructor).
    // Brightness and blend go back to full after each picture.
    if (!owner.speaking) dxSetDrawBrightness(owner.brightness, owner.brightness, owner.brightness);
    dxSetBlendMode(BLEND_ALPHA, blend);
    int w = 0, h = 0;
    dxGetImageSize(picture, &w, &h);
    double s = g.scale;
    // The picture scales from its top-left corner after the corner moved
    // back by half the size it gained.
    int dw = toInt(w - s * w);
    // With w 200 and scale 0.5, dw is 100 and the corner is drawn at g.x - 50; at scale 1, dw is 0
    // and it stays at g.x.
    int dh = toInt(h - s * h);
    dxDrawImageRotated(toInt(g.x - dw / 2), toInt(g.y - dh / 2), 0, 0, s, 0.0, picture, 1, g.mirror);
    dxSetBlendMode(BLEND_ALPHA, 255);
    dxSetDrawBrightness(255, 255, 255);
  }
}

void NovelSceneDraw::draw(int) {
  NovelSceneData* d = novel;

  dxSetDrawBrightness(255, 255, 255);
  for (int picture : d->background->images) {
    dxSetBlendMode(BLEND_ALPHA, toInt(d->background->alpha));
    dxDrawImage(toInt(d->background->x), toInt(d->background->y), picture, 1);
    dxSetBlendMode(BLEND_ALPHA, 255);
  }

  for (CharactorLayer* c : d->characters) drawPortrait(*c, *c, toInt(c->alpha));
  // The outgoing pictures of a cross-fade, for the first five slots only.
  for (size_t i = 0; i < 5 && i < d->characters.size(); ++i) {
    const CharactorLayer* c = d->characters[i];
    // The outgoing picture takes the complement of the slot's alpha, so as alpha rises to 255 the
    // old one fades out: at alpha 100 it draws at 155.
    drawPortrait(*c->subLayer, *c, 255 - toInt(c->alpha));
  }

  const int windowAlpha = toInt(d->messageWindow->alpha);
  for (int picture : d->messageWindow->images) {
    dxSetBlendMode(BLEND_ALPHA, windowAlpha);
    dxDrawImage(toInt(d->messageWindow->x), toInt(d->messageWindow->y), picture, 1);
    dxSetBlendMode(BLEND_ALPHA, 255);
  }
  // The name window and name are drawn only when speakerName is not empty, and fade with the
  // message window.
  if (d->speakerName[0] != 0) {
    int nx = toInt(d->messageWindow->x + 40);
    for (int picture : d->nameWindow->images) {
      dxSetBlendMode(BLEND_ALPHA, windowAlpha);
      dxDrawImage(nx, toInt(d->messageWindow->y - 35), picture, 1);
      dxSetBlendMode(BLEND_ALPHA, 255);
    }
    int n = static_cast<int>(std::strlen(d->speakerName));
    dxSetBlendMode(BLEND_ALPHA, windowAlpha);
    // n counts bytes, so a 10-byte name starts at nx + 27 after truncation; the y is fixed at 385
    // whatever the window's y.
    dxDrawTextWithFont(toInt(nx + 80 - 4.8 * n - 5), 385, d->speakerName, black, d->nameFont, 0, 0);
    dxSetBlendMode(BLEND_ALPHA, 255);
  }
  if (d->pageWaitIcon == 1) {
    for (size_t i = 0; i < d->pageFeed->images.size(); ++i) {
      // Each card shows for 8 frames in a 40-frame cycle: frame 57 gives 17 / 8, the third card.
      int card = d->cardImages[(session().activeFrameCount % 40) / 8];
      dxSetBlendMode(BLEND_ALPHA, windowAlpha);
      dxDrawImage(680, 520, card, 1);
      dxSetBlendMode(BLEND_ALPHA, 255);
    }
  }

  // line is clamped to the text rows, so a script line outside them never reads past text.
  int lastLine = d->line < 0 ? 0 : (d->line >= STORY_TEXT_LINES ? STORY_TEXT_LINES - 1 : d->line);
  // Switch 1 at 1 draws the text inside the message window; any other value draws white narration
  // over a black band across the middle.
  if (d->commonSwitches[1] == 1) {
    for (int k = 0; k <= lastLine; ++k) {
      dxSetBlendMode(BLEND_ALPHA, windowAlpha);
      dxDrawTextWithFont(80, 450 + 30 * k, d->text[k], black, d->textFont, 0, 0);
      dxSetBlendMode(BLEND_ALPHA, 255);
    }
  } else {
    // The narration band follows the window up to 80 and then stays there.
    int a = windowAlpha;
    if (a <= 80 && d->commonSwitches[5] == 0) {
      dxSetBlendMode(BLEND_ALPHA, a);
    } else {
      dxSetBlendMode(BLEND_ALPHA, 80);
      // Switch 5 latches, so once the window has passed alpha 80 the band stays at 80 even if M
      // fades the window out.
      d->commonSwitches[5] = 1;
    }
    dxDrawBox(0, 150, 800, 300, black, 1);
    dxSetBlendMode(BLEND_ALPHA, 255);
    for (int k = 0; k <= lastLine; ++k) {
      dxSetDefaultFontSize(28);
      dxSetBlendMode(BLEND_ALPHA, a);
      dxDrawTextWithFont(120, 200 + 25 * k, d->text[k], white, d->textFont, 0, 0);
      dxSetBlendMode(BLEND_ALPHA, 255);
      dxSetDefaultFontSize(16);
    }
  }
}

// ------------------------------------------------------------ controller

NovelSceneController::NovelSceneController(Game* g, const std::string& name) {
  game = g;
  session().mouseLeftLatch = 0;
  session().mouseRightLatch = 0;
  scriptName = name;
  NovelSceneData* d = new NovelSceneData(name);
  data = d;
  draw = new NovelSceneDraw(d);
  scriptReader = new ScriptReader(d);
  if (!session().overlayActive) dxStopMusic();
  skipDrawOnce = 1;
  movieHandle = 0;
}

NovelSceneController::~NovelSceneController() {
  dxSetDefaultFontSize(16);
  delete scriptReader;
  scriptReader = nullptr;
}

// Without a game every key reads as not pressed.
int NovelSceneController::key(int code) const { return game ? game->keyCount[code] : 0; }

void NovelSceneController::onMouse(int, int) {
  if (!game) return;
  // A click acts on its release, as the key it stands for.
  if (!(dxGetMouseButtons() & MOUSE_LEFT) && session().mouseLeftLatch == 1) {
    // A left release reads this frame as a fresh press of Space (advance), a right release as M
    // (window toggle).
    game->keyCount[DIK_SPACE] = 1;
    session().mouseLeftLatch = 0;
  }
  if (!(dxGetMouseButtons() & MOUSE_RIGHT) && session().mouseRightLatch == 1) {
    game->keyCount[DIK_M] = 1;
    session().mouseRightLatch = 0;
  }
}

void NovelSceneController::handOverMissingScript() {
  ScriptReader& r = *scriptReader;
  if (!r.scriptMissing) return;
  r.scriptMissing = 0;
  // An unreadable script ends at once: an overlay removes itself, a bottom
  // scene goes back to the title.
  session().overlayActive = false;
  // The scene in slot 0 of the stack is the bottom one; without a game the scene is treated as the
  // bottom.
  bool bottom = !game || game->sceneStack->slots[0] == this;
  if (bottom) {
    r.toTitle = 1;
  } else {
    r.endNovel = 1;
  }
}

void NovelSceneController::update() {
  updateMouse();
  handOverMissingScript();
  ScriptReader& r = *scriptReader;
  NovelSceneData* d = novelData();
  const SceneFactory& factory = sceneFactory();

  // Closing the overlay and going to the title both wait for the reader's pending wait frames to
  // run out.
  if (r.endNovel && r.waitFrames <= 0) {
    game->popOverlay();
    return;
  }
  if (r.ending == 1 || (session().debugMode && key(DIK_E) == 1)) {
    playEnding();
    return;
  }
  if (r.toTitle && r.waitFrames <= 0) {
    dxDeleteAllImages(0);
    if (factory.title) game->changeScene(factory.title(game), 1, 0);
    return;
  }
  if (r.stageNumber != 0) {
    // The stage name is built from the number: 3 gives "STAGE3".
    if (factory.battle) game->changeScene(factory.battle(game, "STAGE" + intToString(r.stageNumber)), 1, 0);
    return;
  }
  if (r.toStageSelect == 1) {
    if (factory.stageSelect) game->changeScene(factory.stageSelect(game), 1, 0);
    return;
  }
  if (session().debugMode && key(DIK_R) == 1) {
    if (factory.story) game->changeScene(factory.story(game, scriptName), 1, 0);
    return;
  }

  if (key(DIK_M) == 1) {
    // Any alpha above 0 fades both windows out over 200, else they fade in to 255.
    double target = d->messageWindow->alpha > 0 ? 0 : 255;
    d->messageWindow->fadeTo(target, 200);
    d->nameWindow->fadeTo(target, 200);
  }

  // Z and Space count only on their first frame, a held Control on every frame, so holding it
  // keeps advancing. Each advance raises skipLevel by one, up to SKIP_FAST.
  if (key(DIK_Z) == 1 || key(DIK_SPACE) == 1 || key(DIK_LCONTROL) != 0 || key(DIK_RCONTROL) != 0) {
    if (r.skipLevel < SKIP_FAST) r.skipLevel += 1;
    if (r.lineWait) {
      r.lineWait = 0;
      d->pageWaitIcon = 0;
    }
    if (r.pageWait) {
      // Ending a page wait empties the text: column and line go to 0 and the first row is cut to
      // an empty string.
      d->column = 0;
      d->line = 0;
      d->text[0][0] = 0;
      r.pageWait = 0;
      d->pageWaitIcon = 0;
    }
  }

  if (r.waitFrames > 0) {
    r.waitFrames -= 1;
    // At SKIP_FAST a wait ends at once unless marked unskippable; the mark is cleared once a wait
    // has run out.
    if (r.skipLevel == SKIP_FAST && !r.unskippable) r.waitFrames = 0;
  } else {
    r.unskippable = 0;
    // The script advances one step only when waitMs returns true for msPerStep.
    if (waitMs(static_cast<unsigned>(r.msPerStep))) r.step();
  }
}

void NovelSceneController::playEnding() {
  ScriptReader& r = *scriptReader;
  skipDrawOnce = 1;
  r.ending = 1;
  // movieHandle 0 means not yet started, so the movie is opened and played once. A handle that
  // failed to open becomes -1, which the stop test below reads as ended.
  if (movieHandle == 0) {
    movieHandle = dxLoadImage(kEndingMovie, 0);
    // A movie that cannot be opened counts as one that has ended.
    if (movieHandle <= 0) movieHandle = -1;
    dxPlayMovie(movieHandle, PLAY_BACKGROUND, 0);
  }
  bool skipped = false;
  // The first viewing cannot be skipped; once the ending has been seen, Z or X skips it and
  // nothing is drawn that frame.
  if (systemData.flags[SAVE_FLAG_ENDING_SEEN] == 0) {
    dxDrawImage(0, 0, movieHandle, 1);
  } else if (key(DIK_Z) == 1 || key(DIK_X) == 1) {
    skipped = true;
  } else {
    dxDrawImage(0, 0, movieHandle, 1);
  }
  bool stopped = movieHandle == -1 || dxGetMovieState(movieHandle) == 0;
  if (!stopped && !skipped) return;

  r.ending = 0;
  systemData.flags[SAVE_FLAG_ENDING_SEEN] = 1;
  // The seen flag is saved at once; a save that cannot be written ends the process. The story then
  // moves on to the release message script.
  systemData.save(0);
  dxDeleteAllImages(0);
  const SceneFactory& factory = sceneFactory();
  if (factory.story) game->changeScene(factory.story(game, kReleaseMessageScript), 1, 0);
}

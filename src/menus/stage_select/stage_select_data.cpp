/*
 * Builds the stage select's state. It loads the castle backgrounds, banners, cursor, music and
 * wipe, then fills three card lists: story chapters the save has unlocked, extra stages found on
 * disk that have an unlocked record, and sub-scenarios. Each card is also added to the scene's
 * layers. layoutCards tweens the cards within two places of the selection into fixed carousel
 * slots. It records the laid-out selection in the session, so it fires only when the selection
 * changes. The destructor frees every handle and card.
 */
#include "menus/stage_select/stage_select.h"
#include "platform/dx.h"
#include "shell/list_files.h"
#include "shell/session.h"
#include "shell/system_data.h"

namespace {

const char kCastle[] = "Resource/画像/背景/城set.png";
const char kSubScenarioBackground[] = "Resource/画像/背景/サブシナリオ2背景.png";
const char kWipePicture[] = "Resource/画像/背景/黒.png";
const char kWipeRule[] = "Resource/画像/背景/en2.png";
const char kCursorSheet[] = "Resource/画像/システム関連/command_cursol.png";
const char kWindowFrame[] = "Resource/画像/システム関連/p1_window3.png";
const char kMusic[] = "Resource/音響/BGM/旅路はいずこに.mp3";
const char kClearedMark[] = "Resource/画像/システム関連/ステージクリア！.png";

const char* const kDifficultyBanners[3] = {
    "Resource/画像/システム関連/ノーマル.png",
    "Resource/画像/システム関連/ハード.png",
    "Resource/画像/システム関連/ナイトメア.png",
};
const char* const kModeBanners[3] = {
    "Resource/画像/システム関連/ストーリーモード.png",
    "Resource/画像/システム関連/エクストラモード.png",
    "Resource/画像/システム関連/サブシナリオモード.png",
};

struct CardRect {
  int x, y, w, h;
};
// Rectangles are x, y, width, height. The selected slot is larger, and kCarousel below is indexed
// by offset + 2, so offset -1 takes {-150, 150, 300, 200}.
constexpr CardRect kSelectedSlot = {200, 100, 400, 300};
constexpr CardRect kNextSlot = {650, 150, 300, 200};
constexpr CardRect kFarSlot = {1000, 150, 300, 200};
// By offset from the selection, -2 .. +2.
constexpr CardRect kCarousel[5] = {
    {-400, 150, 300, 200}, {-150, 150, 300, 200}, kSelectedSlot, kNextSlot, kFarSlot,
};

struct StoryCard {
  const char* title;
  const char* picture;
};
// Indexed by chapter - 1, so it holds exactly kChapterCount entries.
const StoryCard kStoryCards[kChapterCount] = {
    {"第一章「BEYOND THE FINALE」", "Resource/画像/背景/第一章_ステージセレクト.png"},
    {"第二章「BEE CAREFUL」", "Resource/画像/背景/第二章_ステージセレクト.png"},
    {"第三章「TEA PARTY」", "Resource/画像/背景/第三章_ステージセレクト.png"},
    {"第四章「TRACKER」", "Resource/画像/背景/第四章_ステージセレクト.png"},
    {"第五章「THE QUEEN OF HEART」", "Resource/画像/背景/第五章_ステージセレクト.png"},
    {"第六章「ENEMY」", "Resource/画像/背景/第六章_ステージセレクト.png"},
    {"第七章「PUNISHMENT」", "Resource/画像/背景/第七章_ステージセレクト.png"},
    {"第八章「BLACK KNIGHTS」", "Resource/画像/背景/第八章_ステージセレクト.png"},
    {"第九章「THE KING OF DARKNESS」", "Resource/画像/背景/第九章_ステージセレクト.png"},
    {"第十章「TIME SPIRAL」", "Resource/画像/背景/第十章_ステージセレクト.png"},
    {"第十章アナザー「OTHERWISE」", "Resource/画像/背景/第十章another_ステージセレクト.png"},
    {"最終章「BRINDLEWICK」", "Resource/画像/背景/最終章_ステージセレクト.png"},
};
const StoryCard kSubScenarioCards[2] = {
    {"回想シナリオ1「ペムリンとテトラ」", "Resource/画像/背景/サブシナリオ1.png"},
    {"回想シナリオ2「悪の目覚め」", "Resource/画像/背景/サブシナリオ2.png"},
};

// This chapter has an extra unlock flag in the loop below.
constexpr int kChapterTenAnother = 11;

// A missing normal-difficulty record counts as locked.
bool chapterUnlocked(int chapter) {
  const StageRecord* normal = systemData.chapterRecord(chapter, DIFFICULTY_NORMAL);
  return normal && normal->unlocked == 1;
}

bool flagSet(SaveFlag flag) { return systemData.flags[flag] != 0; }

bool unlockedRecordNamed(const std::string& name) {
  // Records of any difficulty are scanned; the first record with that name that is unlocked is
  // enough.
  for (const StageRecord& record : systemData.stageRecords) {
    if (record.name == name && record.unlocked == 1) return true;
  }
  return false;
}

}  // namespace

Flip3DSceneData::Flip3DSceneData() : skipBox(kWindowFrame, 300, 200, 230, 100) {
  dxSetDrawBrightness(255, 255, 255);
  // Every visit starts at normal difficulty in story mode.
  session().difficulty = DIFFICULTY_NORMAL;
  session().playMode = PLAY_STORY;
  titleFont = dxCreateFont("cinecaption", 30, 3, FONT_ANTIALIAS_EDGE);

  layers.push_back(&wipe);
  wipe.toggleBlink();  // the pulse is the wipe's border, 0 to 255 over 2 s
  wipe.setImage(kWipePicture);

  // The same castle is loaded three times. The hard and nightmare copies are recoloured by hue
  // filters, and all three are indexed by difficulty.
  backgrounds[DIFFICULTY_NORMAL] = dxLoadImage(kCastle, 0);
  backgrounds[DIFFICULTY_HARD] = dxLoadImage(kCastle, 0);
  dxApplyImageFilter(backgrounds[DIFFICULTY_HARD], FILTER_HSB, HUE_ROTATE, 200, 0, 0);
  backgrounds[DIFFICULTY_NIGHTMARE] = dxLoadImage(kCastle, 0);
  dxApplyImageFilter(backgrounds[DIFFICULTY_NIGHTMARE], FILTER_HSB, HUE_ROTATE, 100, 90, -60);
  subScenarioBackground = dxLoadImage(kSubScenarioBackground, 0);

  flipMs = 500;
  skipBoxOpen = 0;
  skipBox.title = "シナリオを飛ばしますか？";
  skipBox.lines = {"はい", "いいえ"};
  skipBox.lineSize = 32;
  skipCursor = 0;
  // The sheet is cut into four 60 by 60 cells, in a 4 by 1 layout.
  dxLoadImageSheet(kCursorSheet, 4, 4, 1, 60, 60, cursorFrames, 0);
  bgm = dxLoadSound(kMusic, 3, -1);

  // Extra stages: the listed stage files that have an unlocked record.
  for (const std::string& file : listFiles("ExStageData/")) {
    // A file is listed only when extraStageName yields a name for it and that name has an unlocked
    // record.
    std::string name;
    if (extraStageName(file, name) && unlockedRecordNamed(name)) extraNames.push_back(name);
  }

  wipeRules.push_back(dxLoadImageWithOption(kWipeRule));
  for (int i = 0; i < 3; ++i) difficultyBanners[i] = dxLoadImage(kDifficultyBanners[i], 0);
  for (int i = 0; i < 3; ++i) modeBanners[i] = dxLoadImage(kModeBanners[i], 0);

  // Chapter 1 is always shown, and debug mode shows every chapter.
  for (int chapter = 1; chapter <= kChapterCount; ++chapter) {
    bool shown;
    if (chapter == 1) {
      shown = true;
    } else if (chapter == kChapterTenAnother) {
      shown =
          (chapterUnlocked(chapter) && flagSet(SAVE_FLAG_CHAPTER10_ANOTHER_UNLOCKED)) || session().debugMode;
    } else {
      shown = chapterUnlocked(chapter) || session().debugMode;
    }
    if (!shown) continue;
    // The starting rectangle follows the chapter number, not the list position, so with chapter 2
    // hidden the second card starts in the far slot.
    const CardRect& r = chapter == 1 ? kSelectedSlot : chapter == 2 ? kNextSlot : kFarSlot;
    const StoryCard& card = kStoryCards[chapter - 1];
    FlipChip* chip = new FlipChip(card.picture, card.title, r.x, r.y, r.w, r.h);
    chip->chapter = chapter;
    addChip(chip);
  }
  for (size_t i = 0; i < extraNames.size(); ++i) {
    const int n = static_cast<int>(i);
    const bool first = i == 0;
    // The first extra card is 400 by 300 at 200, 100. Card n sits at x 200 + 450n, y 50(n + 2), so
    // n = 1 gives 650, 150 at 300 by 200.
    addCard(PLAY_EXTRA, new FlipChip("ExStageData/" + extraNames[i], extraNames[i], 200 + 450 * n,
                                     50 * (n + 2), first ? 400 : 300, first ? 300 : 200));
  }
  for (int i = 0; i < 2; ++i) {
    // The second sub-scenario needs its own flag, and break ends the loop there.
    if (i == 1 && !flagSet(SAVE_FLAG_SUB_SCENARIO2_UNLOCKED)) break;
    const CardRect& r = i == 0 ? kSelectedSlot : kNextSlot;
    addCard(PLAY_SUB_SCENARIO,
            new FlipChip(kSubScenarioCards[i].picture, kSubScenarioCards[i].title, r.x, r.y, r.w, r.h));
  }

  for (int chapter = 1; chapter <= kChapterCount; ++chapter) {
    // Cleared states are cached once here; the controller reads them to decide on the skip box.
    chapterCleared[chapter - 1] = systemData.chapterCleared(chapter);
  }
  clearedMark = dxLoadImage(kClearedMark, 0);
}

Flip3DSceneData::~Flip3DSceneData() {
  for (int background : backgrounds) dxDeleteImage(background);
  dxDeleteImage(subScenarioBackground);
  dxDeleteHandle(titleFont);
  dxDeleteSound(bgm);
  // The rest of what this scene loaded goes with it too.
  dxDeleteImage(wipe.image);
  for (int rule : wipeRules) dxDeleteImage(rule);
  for (int frame : cursorFrames) dxDeleteImage(frame);
  dxDeleteImage(skipBox.image);
  for (int banner : difficultyBanners) dxDeleteImage(banner);
  for (int banner : modeBanners) dxDeleteImage(banner);
  dxDeleteImage(clearedMark);
  // The lists own the cards. Layers only point at them, so each picture and card is deleted here.
  for (std::vector<FlipChip*>& list : cards) {
    for (FlipChip* chip : list) {
      dxDeleteImage(chip->picture);
      delete chip;
    }
    list.clear();
  }
}

void Flip3DSceneData::addCard(int mode, FlipChip* chip) {
  cards[mode].push_back(chip);
  // The layer entry lets the scene step the card's tweens.
  layers.push_back(chip);
}

void Flip3DSceneData::addChip(FlipChip* chip) { addCard(PLAY_STORY, chip); }

void Flip3DSceneData::layoutCards() {
  // An out-of-range mode lays nothing out.
  if (session().playMode < 0 || session().playMode > 2) return;
  const int sel = selected[session().playMode];
  // Keyed on the selected index alone, so tweens are not queued again every frame while the
  // selection is unchanged.
  if (sel == session().stageSelectLaidOut) return;
  const std::vector<FlipChip*>& list = cards[session().playMode];
  for (size_t i = 0; i < list.size(); ++i) {
    // Cards more than two places away keep their last position.
    const int offset = static_cast<int>(i) - sel;
    if (offset < -2 || offset > 2) continue;
    const CardRect& slot = kCarousel[offset + 2];
    // All four tweens use flipMs, which the controller sets from how long the key has been held.
    list[i]->addTween(slot.x, flipMs, TWEEN_X);
    list[i]->addTween(slot.y, flipMs, TWEEN_Y);
    list[i]->addTween(slot.w, flipMs, TWEEN_WIDTH);
    list[i]->addTween(slot.h, flipMs, TWEEN_HEIGHT);
  }
  session().stageSelectLaidOut = sel;
}

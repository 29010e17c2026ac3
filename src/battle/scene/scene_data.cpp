// Building and releasing one battle's scene data (with setting it up from its
// stage, stage_setup.h), and the cursor and walk operations the player's
// states share.
#include <string>

#include "battle/battle_screen.h"
#include "battle/battle_state.h"
#include "battle/editor/editor_window.h"
#include "battle/effects/sim_effect_data.h"
#include "battle/map/ranges.h"
#include "battle/results/result_screen.h"
#include "battle/rules/upkeep.h"
#include "battle/scene/stage_setup.h"
#include "battle/sim_scene_data.h"
#include "battle/stage/stage_file.h"
#include "battle/stage/stage_map.h"
#include "battle/units/skills.h"
#include "battle/units/statuses.h"
#include "battle/units/unit_walk.h"
#include "platform/dx.h"
#include "shell/keys.h"
#include "shell/layer.h"
#include "shell/session.h"
#include "shell/system_data.h"
#include "shell/window_layer.h"

namespace {

// Folders the scene's pictures are loaded from. File names are joined directly onto them, so each
// folder keeps its trailing slash.
const std::string kSystemFolder = "Resource/画像/システム関連/";
const std::string kBookFolder = "Resource/画像/立ち絵/";
const std::string kUnitFolder = "Resource/画像/ユニット/";

// One portrait per unit palette entry, loaded into `portraitImages` in this order.
const char* const kPortraitFiles[] = {
    "ペムリン前.png",
    "キノゴーレム前.png",
    "フラワーゴーレム前.png",
    "シルクゴーレム前.png",
    "フェザーゴーレム前.png",
    "ロックゴーレム前.png",
    "ファイアーゴーレム前.png",
    "ボンバーゴーレム前.png",
    "ジャック前.png",
    "ミリア前.png",
    "骨兎クラブ前.png",
    "骨兎スペード前.png",
    "蜂前.png",
    "ハリネズミ前.png",
    "マッドハッター前.png",
    "骨兎ハート前.png",
    "骨兎ダイヤ前.png",
    "ハートの女王前.png",
    "ハートの精兵前.png",
    "黒のポーン前.png",
    "黒のキング前.png",
    "骨兎ジョーカー前.png",
    "黒のナイト立ち前.png",
    "シャドウ待機前.png",
    "キラービー待機前.png",
    "デッドビー待機前.png",
    "テトラ前.png",
};
// The build fails if the portrait list and the palette differ in length.
static_assert(sizeof kPortraitFiles / sizeof kPortraitFiles[0] == kUnitPaletteSize);

}  // namespace

SimSceneData::SimSceneData(const std::string& stageName) {
  dxResetFonts();

  stageRecord = std::make_unique<StageRecord>(stageName);
  // The record's name carries the difficulty as a suffix, while difficulty 0 keeps the plain stage
  // name. Saved records are matched by this name.
  if (session().difficulty == 1) stageRecord->name += "_HARD";
  if (session().difficulty == 2) stageRecord->name += "_NIGHTMARE";
  stageRecord->difficulty = session().difficulty;
  stageRecord->playMode = session().playMode;
  stageRecord->unlocked = 1;
  resultScreen = std::make_unique<ResultScreen>(stageRecord.get());
  resultScreen->titleFrameImage =
      dxLoadImage((kSystemFolder + "称号獲得メッセージ枠(4つまで).png").c_str(), 0);

  // The stage file is read once; the map and the settings both come from it.
  StageFile stage;
  // If the read fails, the map and the stage settings both get null and fall back to their
  // defaults. They are then marked not loaded, so the controller goes back to the stage select
  // instead of starting the battle.
  const bool read = readStageFile(stageName, stageRecord->difficulty, stage);
  map = std::make_unique<Map>();
  fillMapFromStage(*map, read ? &stage : nullptr);
  setUpStage(*this, stageName, read ? &stage : nullptr);

  // From here on every load is queued; the controller waits for the queue.
  dxSetAsyncLoad(1);
  loadingImage = loadPicture(kSystemFolder + "NOWLOADING.png");
  markerImage = loadPicture("Resource/画像/マップチップ/marker.png");
  map->loadCellTables();
  loadRangeImages(*this);
  effectData = std::make_unique<SimEffectData>(*this, *this, effectSounds);

  walkScrollX = walkScrollY = 0;
  nextCrystalDurability = 3;
  optionRequested = 0;
  // 32 stage event flags, all cleared at the start.
  stageEventFlags.assign(32, 0);

  playerWindowImage = loadPicture(kSystemFolder + "p1_window1_player.png");
  enemyWindowImage = loadPicture(kSystemFolder + "p1_window1_enemy.png");
  window2Image = loadPicture(kSystemFolder + "p1_window2.png");
  commandImage = loadPicture(kSystemFolder + "p1a_command.png");
  panelFont = dxCreateFont("りいポップ角 R", 24, 3, FONT_ANTIALIAS, -1, -1, 0, -1);
  window3aImage = loadPicture(kSystemFolder + "p1_window3a.png");

  dialogWindow = makeLayerWithPicture<WindowLayer>(kSystemFolder + "p1_window3.png", 300, 200, 230, 100);
  dialogWindow->titleSize = 24;
  dialogWindow->lineSize = 32;
  guideWindow = makeLayerWithPicture<WindowLayer>(kSystemFolder + "説明ウィンドウ.png", 0, 24, 800, 56);
  guideWindow->titleSize = 24;
  guideWindow->lineX = 30;
  guideWindow->lineTop = 16;

  loadSheet(kSystemFolder + "command_cursol.png", 4, 4, 1, 60, 60, cursorFrames);

  // The five states the controller's runBattleState looks up by slot, all sharing this scene data.
  gameStates[STATE_SLOT_NATURAL] = std::make_unique<SimNaturalState>(this);
  gameStates[STATE_SLOT_MOVE_CHOICE] = std::make_unique<SimMoveChoiceState>(this);
  gameStates[STATE_SLOT_ATTACK_CHOICE] = std::make_unique<SimAttackChoiceState>(this);
  gameStates[STATE_SLOT_ATTACK] = std::make_unique<SimAttackState>(this);
  gameStates[STATE_SLOT_UNIT_MENU] = std::make_unique<SimUnitMenuState>(this);
  skillExecutor = std::make_unique<SkillExecutor>();

  conditionsShown = 0;
  effectFinished = 0;
  attackStartFrame = 0;
  menuCursor = 0;
  selectedUnit = -1;
  cursorCrystal = -1;
  aiTargetUnit = -1;
  aiReachable = 0;
  skillAttack = 0;
  crystalPreview = 0;
  previewCrystalX = previewCrystalY = -1;
  liftedCrystalX = liftedCrystalY = -1;
  defendedLost = 0;
  targetsDestroyed = 0;
  magicCellX = magicCellY = -1;
  guidePage = 0;
  textInput = 0;
  dialogType = -1;
  dialogAnswer = -1;
  // The crystal, AI, dialog and magic fields start at their "none" values, mostly -1 for indices
  // and cells and 0 for flags, so no state sees an unset choice on the first frame.
  specialMaterialPlaced = specialGolemMade = 0;

  loadGuidePages();

  loadSheet("Resource/画像/オブジェクト/crystal.png", 4, 4, 1, 64, 80, crystalFrames);
  paletteWindow = makePaletteWindow();
  unitDataWindow = makeUnitDataWindow();
  stageDataWindow = makeStageDataWindow();
  loadSheet(kSystemFolder + "麻痺.png", 2, 2, 1, 64, 80, paralysisFrames);
  loadSheet(kSystemFolder + "点火.png", 2, 2, 1, 32, 32, ignitionFrames);
  attributeChartImage = loadPicture(kSystemFolder + "属性関係表示.png");

  for (const char* file : kPortraitFiles) portraitImages.push_back(loadPicture(kUnitFolder + file));

  golemCreateSound = dxLoadSound("Resource/音響/SE/ゴーレム生成.wav", 3, -1);

  sceneSounds.push_back(golemCreateSound);
  sceneSounds.push_back(map->footstepSound);

  skillRangeImage = loadPicture("Resource/画像/マップチップ/skillRange.png");
  for (int i = 0; i < 6; ++i)
    heartImages[i] = loadPicture(kSystemFolder + "ハート" + intToString(i + 1) + ".png");
  // Every battle begins in the player's phase.
  enemyTurn = 0;
  magicWaitUnit = -1;

  victoryWindow = makeLayerWithPicture<WindowLayer>(kSystemFolder + "勝利条件.png", 0, 0, 463, 216);
  defeatWindow = makeLayerWithPicture<WindowLayer>(kSystemFolder + "敗北条件.png", 0, 0, 463, 216);

  battleStartLayer = makeLayerWithPicture<Layer>();
  battleStartLayer->setImage("Resource/画像/背景/BATTLE_START.png");
  layers.push_back(battleStartLayer.get());
  battleStartLayer->alpha = 0;
  battleStartLayer->width = 800;
  battleStartLayer->height = 272;

  hintImage = loadPicture(kSystemFolder + "ヒント2-2.png");
  // Occupancy is rebuilt last, from the units the stage setup added.
  rebuildOccupancy();
}

void SimSceneData::loadGuidePages() {
  guideBookImage = loadPicture(kBookFolder + "book.png");
  // Pages are appended in reading order. Chapters the save has opened add their own pages, so the
  // count and what `guidePage` indexes depend on the save.
  auto page = [&](const char* file) { guidePages.push_back(loadPicture(kBookFolder + file)); };
  page("tyu-to1.png");
  page("クリスタルヘルプモード解説.png");
  page("tyu-to2.png");
  page("tyu-to3.png");
  if (systemData.chapterOpened(5)) {
    page("ジャックパート解説１.png");
    page("ジャックパート解説２.png");
    page("ジャックパート解説３.png");
  }
  if (systemData.chapterOpened(9)) page("ボンバーファイアー特技解説.png");
  if (systemData.chapterOpened(12)) page("ミリア特技解説.png");
}

// ------------------------------------------------------------------ cursor

void SimSceneData::moveCursorFree() {
  // Without stage data, the whole MAP_SIZE grid is open. Otherwise the bounds come from the
  // stage's map area, held as x min, x max, y min, y max, all inclusive.
  int x1 = 0, x2 = MAP_SIZE - 1, y1 = 0, y2 = MAP_SIZE - 1;
  if (stageData) {
    x1 = stageData->mapArea[0];
    x2 = stageData->mapArea[1];
    y1 = stageData->mapArea[2];
    y2 = stageData->mapArea[3];
  }
  // The map slides under the cursor, which keeps its place on the screen.
  if (keyRepeat(DIK_UP) && cursorY > y1) {
    cursorY -= 1;
    scrollX -= 48;
    scrollY += 29;
  }
  if (keyRepeat(DIK_DOWN) && cursorY < y2) {
    cursorY += 1;
    scrollX += 48;
    scrollY -= 29;
  }
  if (keyRepeat(DIK_LEFT) && cursorX > x1) {
    cursorX -= 1;
    scrollX += 48;
    scrollY += 29;
  }
  if (keyRepeat(DIK_RIGHT) && cursorX < x2) {
    cursorX += 1;
    scrollX -= 48;
    scrollY -= 29;
  }
}

void SimSceneData::moveCursorInRange(const int* layer) {
  // The cursor steps only onto cells whose layer value is above 0. The scroll is left as it is.
  // Each call reads the cursor as left by the one before, so UP and LEFT together can reach a
  // diagonal cell in one frame.
  auto tryMove = [&](int key, int x, int y) {
    if (keyRepeat(key) && cellInGrid(x, y) && layer[cellIndex(x, y)] > 0) {
      cursorX = x;
      cursorY = y;
    }
  };
  tryMove(DIK_UP, cursorX, cursorY - 1);
  tryMove(DIK_DOWN, cursorX, cursorY + 1);
  tryMove(DIK_LEFT, cursorX - 1, cursorY);
  tryMove(DIK_RIGHT, cursorX + 1, cursorY);
}

void SimSceneData::moveCursorTo(int x, int y) {
  // This gives the same shifts as the single steps in moveCursorFree, for any distance. For
  // example, dx = 0 and dy = -1 gives scrollX -= 48 and scrollY += 29, the same as one UP.
  const int dx = x - cursorX, dy = y - cursorY;
  scrollX -= dx * 48 - dy * 48;
  scrollY -= dx * 29 + dy * 29;
  cursorX = x;
  cursorY = y;
}

// Returns 1 for usable, 0 for already used this turn, and -1 for a command kind not listed here.
int SimSceneData::commandAvailable(const Unit& unit, const UnitCommand& command) {
  switch (command.kind) {
    case CMD_MOVE:
      return unit.hasMoved ? 0 : 1;
    case CMD_ACTION:
      return unit.hasActed ? 0 : 1;
    case CMD_CRYSTAL_SHIFT:
      return unit.crystalActionUsed ? 0 : 1;
    case CMD_CRYSTALLIZE:
    case CMD_WAIT:
      return 1;
    default:
      return -1;
  }
}

// -------------------------------------------------------------------- walk

int SimSceneData::updateUnitMove() {
  if (selectedUnit < 0 || selectedUnit >= static_cast<int>(units.size()) || map == nullptr) return NATURAL;
  Unit& unit = *units[selectedUnit];
  unit.walking = 1;
  // A zero `walkScrollX` means no walk has started yet. On the first walking frame the scroll is
  // saved; it is zeroed again on arrival.
  if (walkScrollX == 0) {
    walkScrollX = scrollX;
    walkScrollY = scrollY;
  }
  // walkStep returns 0 while the unit is still walking, so the mode stays MOVEING until it
  // arrives.
  if (walkStep(*map, scrollX, unit, scrollY) == 0) return MOVEING;
  unit.hasMoved = 1;
  walkScrollX = walkScrollY = 0;
  rebuildOccupancy();
  // With the unit on its new cell, occupancy and area statuses are recomputed, and the cursor
  // follows the unit.
  resetAreaStatuses(*this);
  unit.walking = 0;
  cursorX = unit.cellX;
  cursorY = unit.cellY;
  rebuildOccupancy();
  return NATURAL;
}

// ------------------------------------------------------------- lifetimes
// The scene data and the screen state it holds free what they own.
SimSceneData::SimSceneData() = default;

SimSceneData::~SimSceneData() {
  // The layers are the screen's and the assets'; the scene's list only points at them.
  layers.clear();
  // The result screen is released before the stage record it points at.
  resultScreen.reset();  // it points at the record
}

BattleScreen::BattleScreen() = default;

BattleScreen::~BattleScreen() {
  // A text input handle of 0 means none was ever created.
  if (textInput != 0) dxDeleteTextInput(textInput);
}

// ----------------------------------------------------------------- stage
void setUpStage(SimSceneData& battle, const std::string& stageName, const StageFile* stage) {
  auto data = std::make_unique<StageData>();
  // The defaults and the cleared scripts hold when no stage file was given. In that case
  // `fileLoaded` stays false and the controller leaves the stage.
  data->setDefaults();
  battle.afterClearScript.clear();
  battle.startScript.clear();
  battle.clearScript.clear();
  if (battle.map != nullptr) battle.map->normalBrightness = 255;
  battle.fogImage = 0;

  data->fileLoaded = stage != nullptr;
  if (data->fileLoaded) {
    addStageUnits(*stage, *battle.unitSheets, battle.units);
    if (battle.stageRecord != nullptr)
      for (int i = 0; i < 4; ++i) battle.stageRecord->targets[i] = stage->settings.targets[i];
    data->takeSettings(*stage);
    // The stage's cursor start is used only when both coordinates are above 0. Otherwise the
    // cursor and scroll take the fixed defaults.
    if (data->cursorStartX > 0 && data->cursorStartY > 0) {
      battle.cursorX = data->cursorStartX;
      battle.cursorY = data->cursorStartY;
      battle.scrollX = data->scrollStartX;
      battle.scrollY = data->scrollStartY;
    } else {
      battle.cursorX = kDefaultCursorX;
      battle.cursorY = kDefaultCursorY;
      battle.scrollX = kDefaultScrollX;
      battle.scrollY = kDefaultScrollY;
    }
    battle.bgmSound = dxLoadSound(data->bgmPath.c_str(), 3, -1);
    // The volume is given in percent and scaled to 0–255, so 100 gives 255 and 50 gives 127.
    dxSetSoundVolume(static_cast<int>(data->bgmVolume * 2.55), battle.bgmSound);

    // Scripts, background, fog and brightness come from the stage table by name. A null background
    // or fog, or a brightness of 0, keeps the values set above.
    const StageTableRow row = stageTableRow(stageName);
    battle.startScript = row.startScript;
    battle.clearScript = row.clearScript;
    battle.gameOverScript = row.gameOverScript;
    battle.afterClearScript = row.afterClearScript;
    if (row.background != nullptr) battle.backgroundImage = battle.loadPicture(row.background);
    if (row.fog != nullptr) battle.fogImage = battle.loadPicture(row.fog);
    if (row.brightness != 0 && battle.map != nullptr)
      battle.map->brightness = battle.map->normalBrightness = row.brightness;
    applyStageRules(stageName, battle.map.get(), battle.units);
  }
  battle.stageData = std::move(data);
  dxLogText("StageData初期化完了\n");
}

void setUpStage(SimSceneData& battle, const std::string& stageName) {
  // The battle's record took the difficulty the battle was built with.
  const int level = battle.stageRecord != nullptr ? battle.stageRecord->difficulty : session().difficulty;
  StageFile stage;
  const bool read = readStageFile(stageName, level, stage);
  setUpStage(battle, stageName, read ? &stage : nullptr);
}

// Loads the grid line, move and attack range, overhead cursor and crystal range pictures, stored
// by range kind.
void loadRangeImages(BattleAssets& assets) {
  const std::string chips = "Resource/画像/マップチップ/";
  assets.gridLineImage = assets.loadPicture(chips + "mapline01.png");
  assets.moveRangeImage = assets.loadPicture(chips + "moveRange.png");
  assets.attackRangeImage = assets.loadPicture(chips + "attackRange.png");
  assets.crystalRangeImages[CRYSTAL_RANGE_1] = assets.loadPicture(chips + "crystalRange1.png");
  assets.overheadCursorImage = assets.loadPicture("Resource/画像/システム関連/頭上カーソル.png");
  assets.crystalRangeImages[CRYSTAL_RANGE_2] = assets.loadPicture(chips + "crystalRange2.png");
  assets.crystalRangeImages[CRYSTAL_RANGE_3] = assets.loadPicture(chips + "crystalRange3.png");
  assets.crystalRangeImages[CRYSTAL_RANGE_3_FRONT] = assets.loadPicture(chips + "crystalRange3前.png");
  assets.crystalRangeImages[CRYSTAL_RANGE_4] = assets.loadPicture(chips + "crystalRange4.png");
  assets.crystalRangeImages[CRYSTAL_RANGE_4_FRONT] = assets.loadPicture(chips + "crystalRange4前.png");
  assets.crystalRangeImages[CRYSTAL_RANGE_5] = assets.loadPicture(chips + "crystalRange5.png");
  assets.crystalRangeImages[CRYSTAL_RANGE_5_FRONT] = assets.loadPicture(chips + "crystalRange5前.png");
}

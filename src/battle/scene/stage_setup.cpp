/*
 * Sets a battle up from a stage file and loads the range pictures. setUpStage first resets the
 * scripts, fog and map brightness and builds fresh stage data with defaults; with a stage read, it
 * adds the stage's units, copies its targets and settings and picks the start cursor and scroll.
 * It then loads the music and takes scripts, background, fog and brightness from the stage table
 * row of that name, and the named stage's extra rules run last. The two-argument setUpStage reads
 * the file first and hands over null when the read fails.
 */
#include "battle/scene/stage_setup.h"

#include "battle/sim_scene_data.h"
#include "battle/stage/stage_file.h"
#include "platform/dx.h"
#include "shell/session.h"

void setUpStage(SimSceneData& battle, const std::string& stageName, const StageFile* stage) {
  auto data = std::make_unique<StageData>();
  // setDefaults must come before takeSettings: it sizes the name lists that takeSettings writes
  // into by index.
  data->setDefaults();
  battle.afterClearScript.clear();
  battle.startScript.clear();
  battle.clearScript.clear();
  // The normal brightness goes back to 255 here, so a stage whose row has brightness 0 keeps the
  // map at 255 rather than the last stage's value.
  if (battle.map != nullptr) battle.map->normalBrightness = 255;
  battle.fogImage = 0;

  data->fileLoaded = stage != nullptr;
  if (data->fileLoaded) {
    addStageUnits(*stage, *battle.unitSheets, battle.units);
    if (battle.stageRecord != nullptr)
      for (int i = 0; i < 4; ++i) battle.stageRecord->targets[i] = stage->settings.targets[i];
    data->takeSettings(*stage);
    // The file's start cursor and scroll are used only when both cursor coordinates are above 0; a
    // file with 0 in either falls back to all four defaults.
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
    // The stage's volume is scaled by 2.55 and truncated: a volume of 100 gives 255, one of 50
    // gives 127.
    dxSetSoundVolume(static_cast<int>(data->bgmVolume * 2.55), battle.bgmSound);

    const StageTableRow row = stageTableRow(stageName);
    battle.startScript = row.startScript;
    battle.clearScript = row.clearScript;
    battle.gameOverScript = row.gameOverScript;
    battle.afterClearScript = row.afterClearScript;
    if (row.background != nullptr) battle.backgroundImage = battle.loadPicture(row.background);
    if (row.fog != nullptr) battle.fogImage = battle.loadPicture(row.fog);
    // Brightness 0 in the row leaves both values at 255; otherwise the current and the normal
    // brightness take the row's value together.
    if (row.brightness != 0 && battle.map != nullptr)
      battle.map->brightness = battle.map->normalBrightness = row.brightness;
    // Runs after the units are added, so stage rules that change units find them in the list.
    applyStageRules(stageName, battle.map.get(), battle.units);
  }
  // The stage data is stored even when no file was loaded; its fileLoaded flag then reads false.
  battle.stageData = std::move(data);
  dxLogText("StageData初期化完了\n");
}

void setUpStage(SimSceneData& battle, const std::string& stageName) {
  // The battle's record took the difficulty the battle was built with.
  const int level = battle.stageRecord != nullptr ? battle.stageRecord->difficulty : session().difficulty;
  StageFile stage;
  const bool read = readStageFile(stageName, level, stage);
  // A failed read passes null, so only the resets and the default stage data take effect.
  setUpStage(battle, stageName, read ? &stage : nullptr);
}

void loadRangeImages(BattleAssets& assets) {
  const std::string chips = "Resource/画像/マップチップ/";
  assets.gridLineImage = assets.loadPicture(chips + "mapline01.png");
  assets.moveRangeImage = assets.loadPicture(chips + "moveRange.png");
  assets.attackRangeImage = assets.loadPicture(chips + "attackRange.png");
  // Ranges 3 to 5 each have a front picture besides the back one; ranges 1 and 2 have only one.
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

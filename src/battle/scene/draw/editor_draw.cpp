/*
 * Draws the stage editor's windows during the battle: the picture palette with its selected cell,
 * the unit-data label list, and the stage-data rows that show the stage's conditions, targets, map
 * area and music. While debug mode is on, it also prints the cursor, the scroll, the stage
 * record's scores and the lifetime statistics, and previews what the palette's three choices would
 * place. drawEditorAndDebug is the entry point, and it draws nothing unless the map, stage data,
 * stage record and palette window are all set.
 */
#include "battle/scene/draw/editor_draw.h"

#include <algorithm>
#include <string>

#include "battle/battle_state.h"
#include "battle/editor/editor_window.h"
#include "battle/sim_scene_data.h"
#include "platform/dx.h"
#include "shell/scene.h"
#include "shell/session.h"
#include "shell/system_data.h"

namespace {

// Drawn 15 pixels left of the chosen row in both the unit-data and stage-data lists.
const char* const kArrow = "→";

// Returns nullptr for a negative or too-large index, so callers may pass unchecked values such as
// a victory type or a palette choice.
template <class T>
const T* at(const std::vector<T>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? &list[static_cast<size_t>(i)] : nullptr;
}

// A missing entry prints as empty text, so a row with fewer than five names still fills every %s.
const char* textAt(const std::vector<std::string>& list, int i) {
  const std::string* s = at(list, i);
  return s ? s->c_str() : "";
}

// A translucent black fill one pixel inside, then an opaque blue outline; the right edge is a
// parameter so the stage window can be drawn wider than the palette window it shares.
void drawFrame(const EditorWindow& w, int right) {
  dxSetBlendMode(BLEND_ALPHA, 50);
  dxDrawBox(w.left + 1, w.top + 1, right - 1, w.bottom - 1, dxGetColor(0, 0, 0), 1);
  dxSetBlendMode(BLEND_ALPHA, 255);
  dxDrawBox(w.left, w.top, right, w.bottom, dxGetColor(20, 20, 200), 0);
}

void drawPalette(const EditorWindow& w) {
  drawFrame(w, w.right);
  // The same margins sit before the first cell and between cells; with left 10, margin 4 and
  // cellWidth 32, column 2 starts at 10 + 4 + 36 * 2 = 86.
  const int mx = w.lineStep[0], my = w.lineStep[1];
  // A zero or negative column count is read as 1, which keeps i % columns from dividing by zero.
  const int columns = w.columns > 0 ? w.columns : 1;
  // Only rows * columns items fit in the window; items beyond that are not drawn.
  const int shown = std::min(static_cast<int>(w.items.size()), columns * std::max(w.rows, 0));
  for (int i = 0; i < shown; ++i) {
    const int c = i % columns, r = i / columns;
    const int x = w.left + mx + (w.cellWidth + mx) * c;
    const int y = w.top + my + (w.cellHeight + my) * r;
    const int picture = w.items[static_cast<size_t>(i)];
    int pw = 0, ph = 0;
    dxGetImageSize(picture, &pw, &ph);
    // A picture smaller than the cell in both directions is centred at its own size; one as wide
    // or as tall as the cell is stretched to fill it.
    if (pw < w.cellWidth && ph < w.cellHeight)
      dxDrawImage(x + (w.cellWidth - pw) / 2, y + (w.cellHeight - ph) / 2, picture, 1);
    else
      dxDrawImageStretched(x, y, x + w.cellWidth, y + w.cellHeight, picture, 1);
  }
  // The red selection box stands 5 pixels outside the chosen cell and is drawn even where no item
  // sits.
  const int x = w.left + mx + (w.cellWidth + mx) * w.column;
  const int y = w.top + my + (w.cellHeight + my) * w.row;
  dxDrawBox(x - 5, y - 5, x + w.cellWidth + 5, y + w.cellHeight + 5, dxGetColor(255, 20, 20), 0);
}

// The frame and margins come from the palette window; w only supplies the labels and the chosen
// row.
void drawUnitData(const EditorWindow& frame, const EditorWindow& w, int white) {
  drawFrame(frame, frame.right);
  const int x = frame.left + frame.lineStep[0];
  int y = frame.top + frame.lineStep[1];
  for (size_t i = 0; i < w.labels.size(); ++i, y += frame.lineStep[1]) {
    dxDrawText(x, y, w.labels[i].c_str(), white, 0);
    if (static_cast<int>(i) == w.row) dxDrawText(x - 15, y, kArrow, white, 0);
  }
}

// Draws row i of the stage-data window; the stage data and stage record must be set, which
// drawEditorAndDebug checks.
void drawStageRow(const SimSceneData& d, const EditorWindow& w, int i, int x, int y, int white) {
  const StageData& s = *d.stageData;
  const std::vector<std::string>& t = s.targetNames;
  const std::vector<std::string>& n = s.defendedNames;
  switch (i) {
    case 0:
    case 1:
    case 2:
    case 3:
      // The label with "= %d" appended becomes the format; rows 0 to 3 show the record's four
      // target values, which the debug lines print beside the turns, the allies lost, the defended
      // damage and the maximum magic damage.
      dxDrawFormattedText(x, y, white, (w.labels[static_cast<size_t>(i)] + "= %d").c_str(),
                          d.stageRecord->targets[i]);
      return;
    case 4:
      dxDrawFormattedText(x, y, white, "カーソル初期位置をここにする。(現初期位置：X=%d, Y=%d）",
                          s.cursorStartX, s.cursorStartY);
      return;
    case 5:
      dxDrawFormattedText(x, y, white, "勝利条件:← %d.%s", s.victoryType,
                          textAt(s.victoryTexts, s.victoryType));
      return;
    case 6:
      // Only the first five target names are shown; any more are not listed.
      dxDrawFormattedText(x, y, white, "　ターゲット:← %s %s %s %s %s →", textAt(t, 0), textAt(t, 1),
                          textAt(t, 2), textAt(t, 3), textAt(t, 4));
      return;
    case 7:
      // Row 7 reads victoryCount the same way victoryDefeatState does: 0 means every target, a
      // positive value means that many destroyed, and a negative value means every target or
      // everything that is not a target; an unlisted victory type draws nothing.
      if (s.victoryType == VICTORY_ALL_ENEMIES) {
        dxDrawFormattedText(x, y, white, "　詳細条件:なし");
      } else if (s.victoryType == VICTORY_TARGETS) {
        if (s.victoryCount == 0)
          dxDrawFormattedText(x, y, white, "　詳細条件:全てのターゲットを撃破する");
        else if (s.victoryCount > 0)
          dxDrawFormattedText(x, y, white, "　詳細条件:ターゲットを%d体以上撃破する", s.victoryCount);
        else
          dxDrawFormattedText(x, y, white,
                              "　詳細条件:全てのターゲットを撃破、またはターゲット以外を全て撃破する");
      } else if (s.victoryType == VICTORY_SURVIVE_TURNS) {
        dxDrawFormattedText(x, y, white, "　詳細条件:%dターン目に到達時クリア", s.victoryTurn);
      } else if (s.victoryType == VICTORY_REACH_AREA) {
        dxDrawFormattedText(x, y, white, "　詳細条件:X座標 %d ～ %d , Y座標 %d ～ %d", s.victoryArea[0],
                            s.victoryArea[1], s.victoryArea[2], s.victoryArea[3]);
      }
      return;
    case 8:
      dxDrawFormattedText(x, y, white, "敗北条件:← %d.%s", s.defeatType, textAt(s.defeatTexts, s.defeatType));
      return;
    case 9:
      dxDrawFormattedText(x, y, white, "　防衛対象:← %s %s %s %s %s →", textAt(n, 0), textAt(n, 1),
                          textAt(n, 2), textAt(n, 3), textAt(n, 4));
      return;
    case 10:
      // Row 10 reads defeatCount in the same three cases as victoryCount; an unlisted defeat type
      // draws nothing.
      if (s.defeatType == DEFEAT_ALL_ALLIES) {
        dxDrawFormattedText(x, y, white, "　詳細条件:なし");
      } else if (s.defeatType == DEFEAT_DEFENDED_LOST) {
        if (s.defeatCount == 0)
          dxDrawFormattedText(x, y, white, "　詳細条件:全ての防衛対象が撃破される");
        else if (s.defeatCount > 0)
          dxDrawFormattedText(x, y, white, "　詳細条件:防衛対象を%d体以上撃破される", s.defeatCount);
        else
          dxDrawFormattedText(x, y, white,
                              "　詳細条件:全防衛対象の撃破、または防衛対象以外をすべて撃破される");
      } else if (s.defeatType == DEFEAT_TURN_REACHED) {
        dxDrawFormattedText(x, y, white, "　詳細条件:%dターン目に到達時クリア", s.defeatTurn);
      }
      return;
    case 11:
      dxDrawFormattedText(x, y, white, "マップエリア：X座標 %d ～ %d , Y座標 %d ～ %d ", s.mapArea[0],
                          s.mapArea[1], s.mapArea[2], s.mapArea[3]);
      return;
    case 12:
      dxDrawFormattedText(x, y, white, "BGM：%s", textAt(s.bgmNames, s.bgmIndex));
      return;
    // Rows past 12 show only their label.
    default:
      dxDrawFormattedText(x, y, white, "%s", w.labels[static_cast<size_t>(i)].c_str());
      return;
  }
}

void drawStageData(const SimSceneData& d, const EditorWindow& frame, const EditorWindow& w, int white) {
  // The stage window is drawn 150 pixels wider than the palette frame, and row i sits i + 1 line
  // steps below the top.
  drawFrame(frame, frame.right + 150);
  const int x = frame.left + frame.lineStep[0];
  for (int i = 0; i < static_cast<int>(w.labels.size()); ++i) {
    const int y = frame.top + frame.lineStep[1] * (i + 1);
    drawStageRow(d, w, i, x, y, white);
    if (i == w.row) dxDrawText(x - 15, y, kArrow, white, 0);
  }
}

void printDebugLines(SimSceneData& d) {
  StageRecord& r = *d.stageRecord;
  // The record is evaluated every frame before its grades and scores are read, so they follow the
  // current counts.
  r.evaluate();
  const GameStatistics& g = systemData.statistics;
  const int grade = r.grades[4];
  dxScreenPrintf("CursolPosition : X = %d  Y = %d\n", d.cursorX, d.cursorY);
  dxScreenPrintf("Scroll : X = %f  Y = %f\n", d.scrollX, d.scrollY);
  dxScreenPrintf("所要ターン数：　　　　%d 目標値：%d スコア：%d\n", r.turn, r.targets[0], r.scores[0]);
  dxScreenPrintf("味方戦闘不能数：　　　%d 目標値：%d スコア：%d\n", r.alliesLost, r.targets[1], r.scores[1]);
  dxScreenPrintf("リーダー被ダメージ：　%d 目標値：%d スコア：%d\n", r.defendedDamage, r.targets[2],
                 r.scores[2]);
  dxScreenPrintf("結界魔法最大ダメージ：%d 目標値：%d スコア：%d\n", r.maxMagicDamage, r.targets[3],
                 r.scores[3]);
  dxScreenPrintf("総合評価：%s スコア：%d\n\n", gradeLetter(grade), r.scores[4]);
  // Play time is counted in frames, 3600 to a minute: 7384 frames print as 2 minutes and 184 / 60
  // = 3 seconds.
  dxScreenPrintf("総プレイ時間：%d分%d秒\n", g.playFrames / 3600, g.playFrames % 3600 / 60);
  dxScreenPrintf("総被ダメ%d  総ペムリン被ダメ%d ステージ被ダメ%d\n", g.allyDamageTaken, g.heroineDamageTaken,
                 r.allyDamage);
  dxScreenPrintf("総与ダメ%d  総クリスタル与ダメ%d  ステージ与ダメ%d\n", g.damageDealt, g.magicDamage,
                 r.damageDealt);
  dxScreenPrintf("総ゴレ生成数%d  総ゴレ死亡数%d  ゴレ生成種類数%d\n", g.golemsMade, g.golemsLost,
                 g.golemKinds);
}

// What the palette's three choices would paint or place.
void drawPreviews(const SimSceneData& d) {
  const EditorWindow& w = *d.paletteWindow;
  const Map& m = *d.map;
  // The terrain choice is shifted by one into the chip table, so choice 0 previews chip 1; empty
  // chip or object slots draw nothing.
  const int terrain = w.choices[EDITOR_TERRAIN] + 1, unit = w.choices[EDITOR_UNITS],
            object = w.choices[EDITOR_OBJECTS];
  // The three previews stand at fixed screen positions, one above another.
  if (const auto* chip = at(m.chipTable, terrain); chip && *chip) dxDrawImage(700, 100, (*chip)->image, 1);
  if (const int* portrait = at(d.portraitImages, unit)) dxDrawImage(700, 200, *portrait, 1);
  if (const auto* obj = at(m.objectTable, object); obj && *obj) dxDrawImage(700, 300, (*obj)->image, 1);
}

}  // namespace

void drawEditorAndDebug(const SceneDraw& draw, SimSceneData& d, int state) {
  if (d.map == nullptr || d.stageData == nullptr || d.stageRecord == nullptr || d.paletteWindow == nullptr)
    return;
  const EditorWindow& frame = *d.paletteWindow;
  dxSetDrawBrightness(255, 255, 255);
  // The state picks at most one editor window; the debug output follows it in any state.
  if (state == EDIT_PALETTE) drawPalette(frame);
  if (state == EDIT_UNIT_DATA) drawUnitData(frame, *d.unitDataWindow, draw.white);
  if (state == EDIT_STAGE_DATA) drawStageData(d, frame, *d.stageDataWindow, draw.white);
  if (session().debugMode) {
    printDebugLines(d);
    drawPreviews(d);
    if (!d.editorMessage.empty()) dxDrawText(100, 330, d.editorMessage.c_str(), draw.white, 0);
  }
}

void drawEditorTextField(const SimSceneData& d) {
  // A cancelled prompt is still a field, but no longer asks for a name.
  if (dxGetTextInputState(d.textInput) == TEXT_INPUT_EDITING) dxDrawTextInput(100, 300, d.textInput);
}

/*
 * Sets up the stage editor's windows. setDefaults gives each window the same frame, a 5 by 4 grid
 * of 64 by 80 cells and three zeroed choices. The unit-data and stage-data windows then add their
 * row labels.
 */
#include "battle/editor/editor_window.h"

void EditorWindow::setDefaults() {
  left = 100;
  top = 100;
  right = 600;
  bottom = 570;
  lineStep[0] = lineStep[1] = 30;
  kind = EDITOR_UNITS;
  column = row = scrollRow = 0;
  // One slot for each palette kind, indexed by EDITOR_TERRAIN to EDITOR_OBJECTS.
  choices.assign(3, 0);
  columns = 5;
  rows = 4;
  cellWidth = 64;
  cellHeight = 80;
  items.clear();
  labels.clear();
}

std::unique_ptr<EditorWindow> makePaletteWindow() { return std::make_unique<EditorWindow>(); }

std::unique_ptr<EditorWindow> makeUnitDataWindow() {
  auto w = std::make_unique<EditorWindow>();
  // The labels follow stepUnitData's rows 0 to 5.
  w->labels = {"ユニットタイプ", "ＨＰ", "攻撃力", "移動力", "攻撃範囲", "方向"};
  return w;
}

std::unique_ptr<EditorWindow> makeStageDataWindow() {
  auto w = std::make_unique<EditorWindow>();
  w->labels = {"クリアターン数",
               "味方戦闘不能数",
               "リーダー被ダメージ",
               "クリスタルダメージ",
               "カーソル初期位置をここにする",
               "勝利条件",
               "　ターゲットユニット：",
               "　詳細条件：",
               "敗北条件",
               "　防衛対象ユニット：",
               "　詳細条件：",
               "　マップエリア：",
               "BGM："};
  return w;
}

/*
 * Draws the stage select back to front. The background comes from the mode and the difficulty,
 * then the unselected cards, then the selected card last so it sits on top, with its title. A
 * cleared mark, the skip box, the banners and the opening wipe follow. Mode and difficulty are
 * clamped to 0..2 before they index any table.
 */
#include "menus/stage_select/stage_select.h"
#include "platform/dx.h"
#include "shell/session.h"
#include "shell/system_data.h"

namespace {

// A card: its picture stretched to its rectangle, without transparency.
void drawCard(const FlipChip& chip) {
  // The corners are truncated to whole pixels; a card at x 10.7 with width 300 spans 10 to 310.
  const int x1 = static_cast<int>(chip.x);
  const int y1 = static_cast<int>(chip.y);
  const int x2 = static_cast<int>(chip.x + chip.width);
  const int y2 = static_cast<int>(chip.y + chip.height);
  dxDrawImageQuad(x1, y1, x2, y1, x2, y2, x1, y2, chip.picture, 0);
}

// Clamps to 0..2: -1 gives 0 and 5 gives 2.
int clampIndex(int value) { return value < 0 ? 0 : value > 2 ? 2 : value; }

}  // namespace

Flip3DSceneDraw::Flip3DSceneDraw(Flip3DSceneData* d) : SceneDraw(d), flip(d) {}

void Flip3DSceneDraw::draw(int) {
  Flip3DSceneData& d = *flip;
  // The globals are only ever set to valid values, but a bad one must not
  // index outside the tables.
  const int mode = clampIndex(session().playMode);
  const int level = clampIndex(session().difficulty);

  dxDrawImage(0, 0, mode == PLAY_SUB_SCENARIO ? d.subScenarioBackground : d.backgrounds[level], 1);

  const std::vector<FlipChip*>& list = d.cards[mode];
  const int sel = d.selected[mode];
  const FlipChip* selectedChip = nullptr;
  for (size_t i = 0; i < list.size(); ++i) {
    if (static_cast<int>(i) == sel) {
      selectedChip = list[i];
      dxDrawTextWithFont(200, 450, list[i]->title.c_str(), white, d.titleFont, 0, 0);
    } else {
      drawCard(*list[i]);
    }
  }
  if (selectedChip) drawCard(*selectedChip);

  const std::vector<StageRecord>& records = systemData.stageRecords;
  // A story card's mark comes from its chapter's record at the current difficulty.
  if (selectedChip && mode == PLAY_STORY && selectedChip->chapter >= 1) {
    const StageRecord* record = systemData.chapterRecord(selectedChip->chapter, level);
    if (record && record->cleared == 1) dxDrawImage(300, 405, d.clearedMark, 1);
  } else if (selectedChip && mode == PLAY_EXTRA && sel < static_cast<int>(d.extraNames.size())) {
    const std::string& name = d.extraNames[static_cast<size_t>(sel)];
    // Extra records are searched from kFirstExtraRecord onward, by name.
    for (size_t i = kFirstExtraRecord; i < records.size(); ++i) {
      if (records[i].name == name && records[i].cleared != 0) dxDrawImage(300, 405, d.clearedMark, 1);
    }
  }

  if (d.skipBoxOpen) {
    dxSetBlendMode(BLEND_ALPHA, 150);
    dxDrawBox(0, 138, 800, 188, black, 1);
    dxSetBlendMode(BLEND_ALPHA, 255);
    d.skipBox.draw();
    // The cursor cell changes every 8 frames and moves 55 pixels per line.
    dxDrawImage(295, 215 + 55 * d.skipCursor, d.cursorFrames[(session().activeFrameCount / 8) % 4], 1);
  }

  dxDrawImage(0, 0, d.modeBanners[mode], 1);
  dxDrawImage(0, 556, d.difficultyBanners[level], 1);

  // The opening wipe, drawn every frame, also once it has finished.
  if (!d.wipeRules.empty()) {
    // The wipe layer's pulse sets the rule wipe's border on every frame.
    dxDrawImageRuleWipe(0, 0, d.wipe.image, 0, d.wipeRules[0], static_cast<int>(d.wipe.pulse), 255);
  }
}

/*
 * Draws the collection gallery each frame from the shared CollectionSceneData. When the viewer is
 * open, the full-size picture is drawn alone. Otherwise the book, tab strip, band and now-playing
 * caption are drawn, and once the opening has settled, the current tab's body, its page counter
 * and that tab's content follow. Each tab drawer takes its page and cursor from the data and its
 * unlock state from systemData or from the arrays in the data, drawing question-mark placeholders
 * for locked entries. Tab content is drawn at the body layer's alpha, so it fades with the body,
 * and the blend is reset to opaque at the end.
 */
#include "menus/gallery/collection_scene.h"
#include "platform/dx.h"
#include "shell/session.h"
#include "shell/system_data.h"

namespace {

// Indexed by the evaluation difficulty, which drawEvaluationTab clamps to 0..2 before use.
const char* const kDifficultyNames[3] = {"ノーマル", "ハード", "ナイトメア"};

// The band under each tab: evaluation, titles, the two profile tabs, then
// pictures and music.
constexpr int kBandOfTab[kCollectionTabs] = {0, 1, 2, 2, 3, 3};

// Screen coordinates of one evaluation card; left is the card's left edge, and texts are centred
// in a 260 px width from it.
struct CardPlace {
  int left;
  int labelY, subtitleY;
  int valuesX;
  // Same order as the values array built in drawEvaluationTab.
  int valueY[4];  // turns, defended damage, allies lost, magic damage
  int gradeX, gradeY;
  int lockedX, lockedY;
};
// Card k of a page: 0 top left, 1 bottom left, 2 top right, 3 bottom right (left 110 or 440, label
// y 95 or 320).
constexpr CardPlace kCards[4] = {
    {110, 95, 130, 208, {176, 200, 224, 260}, 290, 230, 170, 110},
    {110, 320, 355, 208, {394, 418, 442, 478}, 288, 450, 170, 335},
    {440, 95, 130, 550, {176, 200, 224, 260}, 630, 230, 500, 110},
    {440, 320, 355, 550, {394, 418, 442, 478}, 622, 450, 500, 335},
};

// x of a card text centred by its byte length (two bytes to a 28 px glyph).
int centredX(const std::string& s, int left) {
  // Odd byte counts lose the half byte; e.g. a 10-byte text gives w 140 and, with left 110, x =
  // (260 - 140) / 2 + 110 = 170. A text wider than 260 px starts left of the card.
  const int w = static_cast<int>(s.size() / 2) * 28;
  return (260 - w) / 2 + left;
}

// The profile pages: left and right columns.
constexpr int kProfileX[2] = {100, 440};
// The age, race and hobby column sits 155 px right of its profile column.
constexpr int kInfoX[2] = {255, 595};
// The right column's last description line is 2 px higher than the left's.
constexpr int kDescriptionY[2][4] = {{328, 378, 429, 484}, {328, 378, 429, 482}};

// Indexed in cgCursor order; each thumbnail sits 5 px inside its frame.
constexpr int kCgFrame[4][2] = {{125, 115}, {125, 315}, {465, 115}, {465, 315}};
constexpr int kCgThumb[4][2] = {{130, 120}, {130, 320}, {470, 120}, {470, 320}};

// Entries may hold fewer lines than a page draws, so a missing index yields a static empty string
// that stays valid to reference, and nothing visible is drawn.
const std::string& lineOr(const gallery::Lines& lines, size_t i) {
  static const std::string empty;
  return i < lines.size() ? lines[i] : empty;
}

}  // namespace

// collection keeps a typed pointer to the same data handed to SceneDraw, so the tab drawers can
// reach the gallery fields.
CollectionSceneDraw::CollectionSceneDraw(CollectionSceneData* d)
    : SceneDraw(d), whiteColour(dxGetColor(255, 255, 255)), blackColour(dxGetColor(0, 0, 0)), collection(d) {}

CollectionSceneDraw::~CollectionSceneDraw() { dxSetDefaultFontFace("", -1); }

// Every tab text goes through here in black; the white texts (difficulty, BGM caption) call
// dxDrawTextWithFont directly.
void CollectionSceneDraw::text(int x, int y, const std::string& s, int font) {
  dxDrawTextWithFont(x, y, s.c_str(), blackColour, font, 0, 0);
}

int CollectionSceneDraw::cursorFrame() const {
  // Cycles the four sprites, holding each for 10 frames; e.g. frame count 57 gives 57 % 40 = 17,
  // then 17 / 10 = sprite 1.
  return collection->cursorSprite[(session().activeFrameCount % 40) / 10];
}

// The mode argument is ignored.
void CollectionSceneDraw::draw(int) {
  CollectionSceneData& d = *collection;
  // The open viewer covers the whole screen, so no other layer is drawn under it.
  if (d.viewerOpen) {
    dxDrawImage(0, 0, d.viewerPicture, 1);
    return;
  }
  // Back to front: background, caption, book, tabs, book cover, then the band over the cover.
  d.backgroundLayer.draw();
  d.captionLayer.draw();
  d.bookLayer.draw();
  // Only the current tab uses its selected layer; the others use the plain one.
  for (int i = 0; i < kCollectionTabs; ++i) {
    (i == d.currentTab ? d.selectedTabLayers[i] : d.tabLayers[i]).draw();
  }
  d.bookCoverLayer.draw();
  // An out-of-range tab falls back to evaluation, keeping every per-tab array index and kBandOfTab
  // in bounds.
  const int tab = d.currentTab >= 0 && d.currentTab < kCollectionTabs ? d.currentTab : TAB_EVALUATION;
  d.bandLayers[kBandOfTab[tab]].draw();
  // Drawn before the opening check, so the playing track's name shows even while the content
  // waits.
  dxDrawTextWithFont(450, 0, ("BGM ♪" + d.nowPlaying).c_str(), whiteColour, d.mediumFont, 0, 0);

  // The content waits for the opening: the music header is the last to settle.
  if (!d.tabLayers[TAB_BGM].tracks.empty()) return;
  Layer& body = d.tabBodyLayers[tab];
  body.draw();
  // The page counter and all tab content take the body's alpha, so they fade in with it.
  dxSetBlendMode(BLEND_ALPHA, static_cast<int>(body.alpha));
  // Pages are stored from 0 and shown from 1; e.g. tabPage 0 of 3 pages reads "1 / 3".
  dxDrawFormattedTextWithFont(666, 514, blackColour, d.smallFont, "%d / %d", d.tabPage[tab] + 1,
                              d.tabPageCount[tab]);
  switch (tab) {
    case TAB_EVALUATION:
      drawEvaluationTab();
      break;
    case TAB_TITLES:
      drawTitleTab();
      break;
    case TAB_CHARACTERS:
      drawCharacterTab();
      break;
    case TAB_GOLEMS:
      drawGolemTab();
      break;
    case TAB_CG:
      drawCgTab();
      break;
    case TAB_BGM:
      drawBgmTab();
      break;
    default:
      break;
  }
  // Back to opaque so later draws are not faded.
  dxSetBlendMode(BLEND_ALPHA, 255);
}

// For each card, evaluationRow turns page, card and difficulty into a stage-record row, which
// indexes both the save's records and the chapter label and subtitle lists. On chapter pages, with
// three rows a chapter, page 1, card 2, hard gives 3 * (4 + 2) + 1 = 19.
void CollectionSceneDraw::drawEvaluationTab() {
  CollectionSceneData& d = *collection;
  const int level = d.evaluationDifficulty >= 0 && d.evaluationDifficulty < 3 ? d.evaluationDifficulty : 0;
  dxDrawTextWithFont(20, 530, (std::string("難易度:") + kDifficultyNames[level]).c_str(), whiteColour,
                     d.mediumFont, 0, 0);
  // The bound passed to evaluationRow; chapterLabels must be at least as long.
  const int rows = static_cast<int>(d.chapterSubtitles.size());
  for (int k = 0; k < 4; ++k) {
    const int row = gallery::evaluationRow(d.tabPage[TAB_EVALUATION], k, level, rows);
    const StageRecord* record = systemData.recordAt(row);
    // -1 marks an empty place on the last extra-stage page.
    if (row < 0 || !record) continue;
    const CardPlace& c = kCards[k];
    // A record not yet unlocked shows only the question marks, at the card's locked position.
    if (record->unlocked <= 0) {
      text(c.lockedX, c.lockedY, "？？？？？", d.largeFont);
      continue;
    }
    const std::string& label = d.chapterLabels[static_cast<size_t>(row)];
    const std::string& subtitle = d.chapterSubtitles[static_cast<size_t>(row)];
    text(centredX(label, c.left), c.labelY, label, d.largeFont);
    text(centredX(subtitle, c.left), c.subtitleY, subtitle, d.largeFont);
    const int values[4] = {record->turn, record->defendedDamage, record->alliesLost, record->maxMagicDamage};
    for (int v = 0; v < 4; ++v) text(c.valuesX, c.valueY[v], intToString(values[v]), d.smallFont);
    const int grade = record->grades[4];
    // A damaged save may hold any number here: show no letter rather than a "?".
    if (grade >= GRADE_D && grade <= GRADE_S) text(c.gradeX, c.gradeY, gradeLetter(grade), d.largeFont);
  }
}

// Title cursor 0..7 is the left column at x 68 and 8..15 the right at x 420, 38 px a row; e.g.
// cursor 10 draws at (420, 158).
void CollectionSceneDraw::drawTitleTab() {
  CollectionSceneData& d = *collection;
  const int cursor = d.titleCursor;
  if (cursor < 8) {
    dxDrawImage(68, 82 + 38 * cursor, cursorFrame(), 1);
  } else {
    dxDrawImage(420, 82 + 38 * (cursor - 8), cursorFrame(), 1);
  }
  dxDrawFormattedTextWithFont(470, 514, blackColour, d.smallFont, "コンプリート率　%d％", d.titleCompletion);
  // Sixteen titles a page, eight per column.
  const int base = 16 * d.tabPage[TAB_TITLES];
  const int n = static_cast<int>(d.titleNames.size());
  for (int i = 0; i < 16; ++i) {
    const int k = base + i;
    // Indices only grow, so the first one past the list ends the page.
    if (k >= n) break;
    const int x = i < 8 ? 116 : 466;
    // Text rows sit 18 px below the cursor's y for the same row.
    const int y = 100 + 38 * (i % 8);
    text(x, y, gallery::titleWon(systemData, k) ? d.titleNames[static_cast<size_t>(k)] : "？？？？？？？？",
         d.mediumFont);
  }
  const int s = base + cursor;
  // A cursor on an empty place of the last page shows no headings or details.
  if (s < 0 || s >= n) return;
  text(100, 420, "称号獲得条件", d.smallFont);
  // Conditions follow titleConditionsShown, while comments need the title itself won.
  if (gallery::titleConditionsShown(systemData, s)) {
    const gallery::Lines& lines = d.titleConditions[static_cast<size_t>(s)];
    for (size_t j = 0; j < lines.size(); ++j)
      text(110, 440 + 20 * static_cast<int>(j), lines[j], d.smallFont);
  }
  text(450, 420, "コメント", d.smallFont);
  if (gallery::titleWon(systemData, s)) {
    const gallery::Lines& lines = d.titleComments[static_cast<size_t>(s)];
    for (size_t j = 0; j < lines.size(); ++j)
      text(460, 440 + 20 * static_cast<int>(j), lines[j], d.smallFont);
  }
}

// Two characters a page, left then right: page 3 shows characters 6 and 7. A locked one gets
// placeholder name and info, with no picture or description.
void CollectionSceneDraw::drawCharacterTab() {
  CollectionSceneData& d = *collection;
  const int n = static_cast<int>(d.characterNames.size());
  for (int side = 0; side < 2; ++side) {
    const int c = 2 * d.tabPage[TAB_CHARACTERS] + side;
    if (c < 0 || c >= n) continue;
    const size_t i = static_cast<size_t>(c);
    const int x = kProfileX[side];
    const int info = kInfoX[side];
    if (!d.characterUnlocked[i]) {
      text(x, 109, "―？？？―", d.largeFont);
      text(info, 156, "年齢 ？？？", d.smallFont);
      text(info, 186, "種族 ？？？", d.smallFont);
      text(info, 216, "趣味・特技", d.smallFont);
      text(info, 236, "？？？？？", d.smallFont);
      text(info, 258, "？？？？？", d.smallFont);
      continue;
    }
    const gallery::Lines& profile = d.characterProfiles[i];
    text(x, 109, "―" + d.characterNames[i] + "―", d.largeFont);
    dxDrawImage(x, 149, d.characterPictures[i], 1);
    // Profile lines come through lineOr, so an entry with fewer than four lines draws the missing
    // ones empty.
    text(info, 156, "年齢 " + lineOr(profile, 0), d.smallFont);
    text(info, 186, "種族 " + lineOr(profile, 1), d.smallFont);
    text(info, 216, "趣味・特技", d.smallFont);
    text(info, 236, lineOr(profile, 2), d.smallFont);
    text(info, 258, lineOr(profile, 3), d.smallFont);
    for (int j = 0; j < 4; ++j) text(x, kDescriptionY[side][j], lineOr(d.characterTexts[i], j), d.smallFont);
  }
}

// Laid out like the character tab, but a golem's visibility comes from golemShown on the save
// statistics, not from an array in the data.
void CollectionSceneDraw::drawGolemTab() {
  CollectionSceneData& d = *collection;
  // Labels are padded with spaces to one width, so the values line up.
  static const char* const kStatLabels[4] = {"ＨＰ     ", "攻撃力   ", "移動力   ", "攻撃範囲 "};
  static const int kStatY[4] = {156, 176, 196, 216};
  const int n = static_cast<int>(d.golemNames.size());
  for (int side = 0; side < 2; ++side) {
    const int g = 2 * d.tabPage[TAB_GOLEMS] + side;
    if (g < 0 || g >= n) continue;
    const size_t i = static_cast<size_t>(g);
    const int x = kProfileX[side];
    const int info = kInfoX[side];
    // Read each frame from the statistics, like every other draw of the save.
    const bool shown = gallery::golemShown(systemData.statistics, g);
    const gallery::Lines& stats = d.golemStats[i];
    text(x, 109, shown ? d.golemNames[i] : "？？？", d.largeFont);
    // The golem picture is offset 40 px right and drawn lower than a character's.
    if (shown) dxDrawImage(x + 40, 190, d.golemPictures[i], 1);
    for (int s = 0; s < 4; ++s) {
      text(info, kStatY[s], std::string(kStatLabels[s]) + (shown ? lineOr(stats, s) : "？？"), d.smallFont);
    }
    text(info, 246, "特殊能力", d.smallFont);
    text(info, 266, shown ? lineOr(stats, 4) : "？？？？？", d.smallFont);
    // A hidden golem gets no description lines.
    if (!shown) continue;
    for (int j = 0; j < 4; ++j) text(x, kDescriptionY[side][j], lineOr(d.golemTexts[i], j), d.smallFont);
  }
}

// The selection frame is drawn first, so the thumbnail inside it draws on top.
void CollectionSceneDraw::drawCgTab() {
  CollectionSceneData& d = *collection;
  const int cursor = d.cgCursor >= 0 && d.cgCursor < 4 ? d.cgCursor : 0;
  dxDrawImage(kCgFrame[cursor][0], kCgFrame[cursor][1], d.cgSelectionFrame, 1);
  // Four pictures a page, in kCgThumb order; a locked one shows the shared locked thumbnail.
  const int base = 4 * d.tabPage[TAB_CG];
  const int n = static_cast<int>(d.cgThumbnails.size());
  for (int k = 0; k < 4; ++k) {
    const int index = base + k;
    if (index < 0 || index >= n) continue;
    const size_t i = static_cast<size_t>(index);
    dxDrawImage(kCgThumb[k][0], kCgThumb[k][1], d.cgUnlocked[i] ? d.cgThumbnails[i] : d.lockedThumbnail, 1);
  }
}

// Six tracks a page, 63 px a row. A track name is drawn 21 px below the cursor's y and its
// composer 36 px below the name. The selected track's comment lines go on the right, 32 px apart,
// only when that track is unlocked.
void CollectionSceneDraw::drawBgmTab() {
  CollectionSceneData& d = *collection;
  // Resets the same alpha that draw already set for the body.
  dxSetBlendMode(BLEND_ALPHA, static_cast<int>(d.tabBodyLayers[TAB_BGM].alpha));
  dxDrawImage(68, 97 + 63 * d.bgmCursor, cursorFrame(), 1);
  const int base = 6 * d.tabPage[TAB_BGM];
  const int n = static_cast<int>(d.trackNames.size());
  for (int r = 0; r < 6; ++r) {
    const int k = base + r;
    // Indices only grow, so the first one past the list ends the page.
    if (k < 0 || k >= n) break;
    const size_t i = static_cast<size_t>(k);
    const int y = 118 + 63 * r;
    if (!d.trackUnlocked[i]) {
      text(120, y, "？？？？？？？？", d.mediumFont);
      continue;
    }
    text(120, y, d.trackNames[i], d.mediumFont);
    text(280, y + 36, "by " + d.trackComposers[i], d.smallFont);
  }
  const int s = base + d.bgmCursor;
  // A cursor past the list, or on a locked track, shows no comments.
  if (s < 0 || s >= n || !d.trackUnlocked[static_cast<size_t>(s)]) return;
  const gallery::Lines& lines = d.trackComments[static_cast<size_t>(s)];
  for (size_t j = 0; j < lines.size(); ++j) text(460, 120 + 32 * static_cast<int>(j), lines[j], d.smallFont);
}

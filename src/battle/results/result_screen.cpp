/*
 * Runs the won-battle result screen frame by frame: updateResult moves the phase and the fade
 * values forward, and drawResult only reads them. In the lines phase the record is evaluated once,
 * the window fades in and each line's alpha grows with the frames since the start. Once more than
 * kDismissAfter frames have passed, Z fades the window out and switches to the titles phase. There
 * each won title fades in, one after another, and Z on a fully shown last title ends the sequence.
 * With no titles, the first titles-phase call returns 1 at once.
 */
#include "battle/results/result_screen.h"

#include "platform/dx.h"
#include "shell/keys.h"
#include "shell/layer.h"
#include "shell/session.h"
#include "shell/system_data.h"

namespace {

// Frames of the sequence before Z may dismiss the lines, and before the
// total grade letter appears (it shakes for its first four frames).
constexpr int kDismissAfter = 340;
// From this frame the grade letter is fully opaque. Until kShakeUntil its offset flips between 0
// and 1 pixel with the frame parity.
constexpr int kGradeShownAt = 300;
constexpr int kShakeUntil = 304;

const char* const kSavedText = "セーブデータを保存しました。";

}  // namespace

// The white text colour is fetched once here and reused for every line.
ResultScreen::ResultScreen(StageRecord* r) : record(r), textColour(dxGetColor(255, 255, 255)) {}

ResultScreen::~ResultScreen() {
  // The window image exists only if createResultWindow ran.
  if (resultWindow) dxDeleteImage(resultWindow->image, 0);
  dxDeleteImage(titleFrameImage, 0);
}

// The window starts transparent at (200, 100) and takes the image's own size. updateResult later
// tweens its alpha up and then down.
void ResultScreen::createResultWindow() {
  resultWindow = std::make_unique<Layer>();
  resultWindow->addTween(0, 0, TWEEN_ALPHA);
  resultWindow->alpha = 0;
  resultWindow->x = 200;
  resultWindow->y = 100;
  resultWindow->image = dxLoadImage("Resource/画像/システム関連/リザルト.png", 0);
  int w = 0, h = 0;
  dxGetImageSize(resultWindow->image, &w, &h);
  resultWindow->width = w;
  resultWindow->height = h;
}

int ResultScreen::updateResult() {
  if (resultPhase == RESULT_TITLES) {
    if (titlesWon.empty()) return 1;
    // Titles appended after this phase began get a row too, each 30 pixels below the last; the
    // third title's row is at y 248 + 60 = 308.
    while (titleAlphas.size() < titlesWon.size()) {
      titleYs.push_back(248 + 30 * static_cast<int>(titleYs.size()));
      titleAlphas.push_back(0);
      titleXs.push_back(200);
    }
    // The titles turn opaque in order, so a fully opaque last title means all of them are shown.
    if (keyPressed(DIK_Z) && titleAlphas.back() >= 255) {
      for (int& a : titleAlphas) a = 0;
      resultPhase = RESULT_DONE;
      return 1;
    }
    // The titles fade in one after another.
    for (int& a : titleAlphas) {
      if (a < 255) {
        a += 5;
        break;
      }
    }
    return 0;
  }

  // RESULT_LINES (RESULT_DONE runs the same steps, but nobody asks by then).
  if (resultStartFrame == 0) {
    // A start frame of 0 means the sequence has not begun, so this block runs on the first call
    // only.
    resultStartFrame = static_cast<int>(session().activeFrameCount);
    if (resultWindow) resultWindow->addTween(255, 500, TWEEN_ALPHA);
    // The record is evaluated before any line is drawn, so its grades are ready when they appear.
    if (record) record->evaluate();
  }
  const int t = static_cast<int>(session().activeFrameCount) - resultStartFrame;
  resultElapsed = t;
  const int starts[5] = {200, 600, 1000, 1400, 2000};
  for (int i = 0; i < 5; ++i) lineAlphas[i] = 10 * t - starts[i];
  if (t >= kGradeShownAt) lineAlphas[5] = 255;
  gradeShake = t >= kShakeUntil ? 0 : static_cast<int>(session().activeFrameCount % 2);
  // On dismissal this call still returns 0. The next call handles the titles and returns 1 if
  // there are none.
  if (t > kDismissAfter && keyPressed(DIK_Z)) {
    if (resultWindow) resultWindow->addTween(0, 200, TWEEN_ALPHA);
    for (int& a : lineAlphas) a = 0;
    resultPhase = RESULT_TITLES;
  }
  return 0;
}

void ResultScreen::drawResult(int smallFont, int largeFont) const {
  // Dismissed with no title to announce: the screen is gone at once.
  if (resultPhase == RESULT_TITLES && titleAlphas.empty()) return;
  if (resultPhase == RESULT_TITLES) {
    dxSetBlendMode(BLEND_ALPHA, 255);
    dxDrawImage(126, 200, titleFrameImage, 1);
    dxDrawTextWithFont(150, 210, "新たな称号を獲得しました。", dxGetColor(0, 0, 0), largeFont);
    for (size_t i = 0; i < titleAlphas.size() && i < titlesWon.size(); ++i) {
      dxSetBlendMode(BLEND_ALPHA, titleAlphas[i]);
      const std::string line = "・" + titlesWon[i];
      dxDrawTextWithFont(titleXs[i], titleYs[i], line.c_str(), textColour, smallFont);
    }
    if (titleAlphas.back() >= 255) {
      dxSetBlendMode(BLEND_ALPHA, 255);
      dxDrawTextWithFont(500, 500, kSavedText, textColour, smallFont);
    }
  }

  // The window is drawn in both phases, so its fade-out shows behind the titles.
  if (resultWindow) resultWindow->draw();
  if (record != nullptr) {
    const StageRecord& r = *record;
    dxSetBlendMode(BLEND_ALPHA, lineAlphas[0]);
    dxDrawFormattedTextWithFont(240, 180, textColour, smallFont, "クリアターン数　　　%d　[%s]", r.turn,
                                gradeLetter(r.grades[0]));
    dxSetBlendMode(BLEND_ALPHA, lineAlphas[1]);
    dxDrawFormattedTextWithFont(240, 220, textColour, smallFont, "味方戦闘不能数　　　%d　[%s]", r.alliesLost,
                                gradeLetter(r.grades[1]));
    dxSetBlendMode(BLEND_ALPHA, lineAlphas[2]);
    dxDrawTextWithFont(240, 260, "リーダーユニット", textColour, smallFont);
    dxDrawFormattedTextWithFont(240, 280, textColour, smallFont, "　　　被ダメージ　　%d　[%s]",
                                r.defendedDamage, gradeLetter(r.grades[2]));
    dxSetBlendMode(BLEND_ALPHA, lineAlphas[3]);
    dxDrawTextWithFont(240, 320, "結晶魔法", textColour, smallFont);
    dxDrawFormattedTextWithFont(240, 340, textColour, smallFont, "　　最大ダメージ　　%d　[%s]",
                                r.maxMagicDamage, gradeLetter(r.grades[3]));
    dxSetBlendMode(BLEND_ALPHA, lineAlphas[4]);
    dxDrawTextWithFont(280, 430, "総合評価", textColour, largeFont);
    dxSetBlendMode(BLEND_ALPHA, lineAlphas[5]);
    dxDrawTextWithFont(460 + gradeShake, 430 + gradeShake, gradeLetter(r.grades[4]), textColour, largeFont);
  }
  // With titles, the saved message waits until the titles are shown instead.
  if (resultElapsed > kDismissAfter && titlesWon.empty()) {
    dxSetBlendMode(BLEND_ALPHA, 255);
    dxDrawTextWithFont(500, 500, kSavedText, textColour, smallFont);
  }
  // The blend mode is put back to opaque for whatever draws next.
  dxSetBlendMode(BLEND_ALPHA, 255);
}

// Building and releasing the effect store: one loader per effect set.
#include "battle/effects/sim_effect_data.h"

#include <algorithm>
#include <iterator>

#include "platform/dx.h"
#include "shell/scene.h"
#include "shell/session.h"
#include "shell/system_data.h"

namespace {
// Both folders are prefixes joined to the file names the loaders pass.
const std::string kEffectFolder = "Resource/画像/効果/";
const std::string kSoundFolder = "Resource/音響/SE/";
}  // namespace

SimEffectData::SimEffectData(const BattleModel& model, const BattleScreen& screen,
                             std::vector<int>& soundList)
    : model(model), screen(screen), soundList(soundList) {
  dxLogText("SimEffectData　コンストラクタ\n");
  frameCounter = 0;
  soundPlayed = 0;
  mirrored = 0;
  // Every picture slot starts at -1, so a slot that no loader fills reads as no picture: fire ball
  // slots 0 and 30, and Jack's slots past the ten loaded.
  std::fill(std::begin(golemCreateFrames), std::end(golemCreateFrames), -1);
  std::fill(std::begin(fireBallFrames), std::end(fireBallFrames), -1);
  std::fill(std::begin(crystalBreakFrames), std::end(crystalBreakFrames), -1);
  std::fill(std::begin(golemAttackFrames), std::end(golemAttackFrames), -1);
  std::fill(std::begin(rabbitAttackFrames), std::end(rabbitAttackFrames), -1);
  std::fill(std::begin(beeAttackFrames), std::end(beeAttackFrames), -1);
  std::fill(std::begin(darkMagicFrames), std::end(darkMagicFrames), -1);
  std::fill(std::begin(iceMagicFrames), std::end(iceMagicFrames), -1);
  std::fill(std::begin(pawnFrames), std::end(pawnFrames), -1);
  std::fill(std::begin(jackSkillFrames), std::end(jackSkillFrames), -1);
  std::fill(std::begin(fireFrames), std::end(fireFrames), -1);
  std::fill(std::begin(kingAttackFrames), std::end(kingAttackFrames), -1);
  std::fill(std::begin(tetraAttackFrames), std::end(tetraAttackFrames), -1);
  std::fill(std::begin(miriaAttackFrames), std::end(miriaAttackFrames), -1);
  std::fill(std::begin(shadowAttackFrames), std::end(shadowAttackFrames), -1);
  std::fill(std::begin(soldierAttackFrames), std::end(soldierAttackFrames), -1);
  std::fill(std::begin(queenAttackFrames), std::end(queenAttackFrames), -1);
  std::fill(std::begin(hedgehogAttackFrames), std::end(hedgehogAttackFrames), -1);
  std::fill(std::begin(knightAttackFrames), std::end(knightAttackFrames), -1);

  // This call order is the order the sounds are appended to soundList. golemCreate and the pawn
  // load pictures only, and the pawn reuses the rabbit's sound.
  loadFireBall();
  loadCrystalBreak();
  loadSheet("golemCreate.png", 10, 10, 1, 120, 120, golemCreateFrames);
  loadGolemAttack();
  loadRabbitAttack();
  loadBeeAttack();
  loadDarkMagic();
  loadIceMagic();
  loadSheet("pornAttack.png", 5, 5, 1, 64, 80, pawnFrames);
  loadJackSkill();
  loadFire();
  loadKingAttack();
  loadTetraAttack();
  loadMiriaAttack();
  loadShadowAttack();
  loadSoldierAttack();
  loadQueenAttack();
  loadHedgehogAttack();
  loadKnightAttack();
}

// The battle frees every picture it loaded (sheets by their first piece).
SimEffectData::~SimEffectData() {
  // Each sheet-loaded set is released with one dxDeleteImageSheet call given its first handle.
  for (const int* sheet :
       {golemCreateFrames, golemAttackFrames, rabbitAttackFrames, beeAttackFrames, darkMagicFrames,
        pawnFrames, jackSkillFrames, kingAttackFrames, tetraAttackFrames, miriaAttackFrames,
        shadowAttackFrames, soldierAttackFrames, queenAttackFrames, hedgehogAttackFrames, knightAttackFrames})
    dxDeleteImageSheet(sheet[0]);
  // Sets loaded picture by picture are released handle by handle, including the slots left at -1.
  for (int h : fireBallFrames) dxDeleteImage(h, 0);
  for (int h : crystalBreakFrames) dxDeleteImage(h, 0);
  for (int h : iceMagicFrames) dxDeleteImage(h, 0);
  for (int h : fireFrames) dxDeleteImage(h, 0);
}

int SimEffectData::loadEffectSound(const char* file) {
  // The path is the SE folder plus the file; the other arguments pass as given.
  const int sound = dxLoadSound((kSoundFolder + file).c_str(), 3, -1);
  soundList.push_back(sound);
  // seVolume is scaled by 2.55, so 100 gives 255 and 40 gives 102. Listing the sound in soundList
  // lets the battle set its volume again later.
  dxSetSoundVolume(static_cast<int>(session().seVolume * 2.55), sound);
  return sound;
}

void SimEffectData::loadSheet(const char* file, int count, int perRow, int rows, int w, int h, int* frames) {
  // Splits the file into count pieces, perRow across and rows down, each w by h, and writes their
  // handles to frames[0] to frames[count - 1]. For example, sword.png gives 20 pieces of 240 by
  // 240 in 5 columns and 4 rows.
  dxLoadImageSheet((kEffectFolder + file).c_str(), count, perRow, rows, w, h, frames, 0);
}

void SimEffectData::loadNumberedFrames(int* frames, const std::string& name, int count) {
  // For example, name "炎/炎" with count 27 loads 炎(1).png to 炎(27).png into slots 0 to 26, so
  // frames must hold count slots.
  for (int n = 1; n <= count; ++n)
    frames[n - 1] = dxLoadImage((kEffectFolder + name + "(" + intToString(n) + ").png").c_str(), 0);
}

void SimEffectData::loadFireBall() {
  // The sound comes first, then pictures 2 to 30 go into slots 1 to 29; slot 30 also stays -1.
  fireBallSound = loadEffectSound("fireBall.wav");
  // Slot 0 stays empty: the ball shows nothing for its first frames.
  for (int n = 2; n <= 30; ++n)
    fireBallFrames[n - 1] =
        dxLoadImage((kEffectFolder + "火の玉/efe(" + intToString(n) + ").png").c_str(), 0);
}

void SimEffectData::loadCrystalBreak() {
  crystalBreakSound = loadEffectSound("クリスタル破壊.mp3");
  for (int slot = 0; slot < kCrystalBreakFrames; ++slot) {
    // Pictures load in reverse, even numbers only: slot 0 gets 80, slot 1 gets 78 and slot 39 gets
    // 2.
    const int n = 80 - 2 * slot;
    crystalBreakFrames[slot] =
        dxLoadImage((kEffectFolder + "クリスタル/crystalBreak(" + intToString(n) + ").png").c_str(), 0);
  }
}

void SimEffectData::loadGolemAttack() {
  golemAttackSound = loadEffectSound("golemAttack.wav");
  loadSheet("golemAttack.png", 7, 7, 1, 120, 120, golemAttackFrames);
}

void SimEffectData::loadRabbitAttack() {
  rabbitAttackSound = loadEffectSound("rabbitAttack.mp3");
  loadSheet("rabbitAttack.png", 8, 8, 1, 120, 120, rabbitAttackFrames);
}

void SimEffectData::loadBeeAttack() {
  beeAttackSound = loadEffectSound("beeAttack.mp3");
  loadSheet("beeAttack.png", 9, 9, 1, 120, 120, beeAttackFrames);
}

void SimEffectData::loadDarkMagic() {
  darkMagicSound = loadEffectSound("darkMagic.mp3");
  loadSheet("darkMagic.png", 10, 10, 1, 120, 120, darkMagicFrames);
}

void SimEffectData::loadIceMagic() {
  iceMagicSound = loadEffectSound("kori1.wav");
  loadNumberedFrames(iceMagicFrames, "氷/氷魔法", kIceMagicFrames);
}

void SimEffectData::loadJackSkill() {
  jackSkillSound = loadEffectSound("ジャック特技.wav");
  // Only kJackSkillLoaded (10) pieces of 240 by 240 are loaded; slots 10 to 44 keep -1, and the
  // animator reads only slots 3 to 7.
  loadSheet("pipo-btleffect102a.png", kJackSkillLoaded, 10, 1, 240, 240, jackSkillFrames);
}

void SimEffectData::loadFire() {
  fireSound = loadEffectSound("fire01.wav");
  loadNumberedFrames(fireFrames, "炎/炎", kFireFrames);
}

void SimEffectData::loadKingAttack() {
  kingAttackSound = loadEffectSound("kingAttack.wav");
  loadSheet("pipo-btleffect003.png", 5, 5, 1, 120, 120, kingAttackFrames);
}

void SimEffectData::loadTetraAttack() {
  tetraAttackSound = loadEffectSound("tetraAttack.wav");
  // 20 pieces in a 5 by 4 grid, matching kTetra's limit of 20.
  loadSheet("sword.png", 20, 5, 4, 240, 240, tetraAttackFrames);
}

void SimEffectData::loadMiriaAttack() {
  miriaAttackSound = loadEffectSound("miriaAttack.wav");
  // Loads the rabbit's picture file again into ミリア's own slots, and the destructor releases the
  // two sets separately.
  loadSheet("rabbitAttack.png", 8, 8, 1, 120, 120, miriaAttackFrames);
}

void SimEffectData::loadShadowAttack() {
  shadowAttackSound = loadEffectSound("shadowAttack.wav");
  loadSheet("pipo-btleffect050.png", 10, 10, 1, 120, 120, shadowAttackFrames);
}

void SimEffectData::loadSoldierAttack() {
  soldierAttackSound = loadEffectSound("soldierAttack.wav");
  loadSheet("pipo-btleffect001.png", 5, 5, 1, 120, 120, soldierAttackFrames);
}

void SimEffectData::loadQueenAttack() {
  queenAttackSound = loadEffectSound("queenAttack.wav");
  loadSheet("pipo-btleffect016.png", 8, 8, 1, 120, 120, queenAttackFrames);
}

void SimEffectData::loadHedgehogAttack() {
  hedgehogAttackSound = loadEffectSound("harinezumiAttack.wav");
  // 10 pieces in two rows of 5.
  loadSheet("promi_star_anime120.png", 10, 5, 2, 120, 120, hedgehogAttackFrames);
}

void SimEffectData::loadKnightAttack() {
  knightAttackSound = loadEffectSound("knightAttack.wav");
  // These pieces are 180 by 180, unlike the 120 of most sheets.
  loadSheet("pipo-btleffect100.png", 9, 9, 1, 180, 180, knightAttackFrames);
}

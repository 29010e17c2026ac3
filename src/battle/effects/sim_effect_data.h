// The battle's effect store: every attacker's sound and pictures, the
// crystal-break and golem-creation pictures, and the state of the one attack
// effect that runs at a time. An animator is called once per attack frame
// and works out where the effect stands and which picture shows; the battle
// draw paints it.
#pragma once

#include <string>
#include <vector>

#include "battle/units/unit.h"

struct BattleModel;
struct BattleScreen;

// Picture counts of the sets (array capacities).
constexpr int kGolemCreateFrames = 10;
constexpr int kFireBallFrames = 31;
constexpr int kCrystalBreakFrames = 40;
constexpr int kGolemAttackFrames = 7;
constexpr int kRabbitAttackFrames = 8;
constexpr int kBeeAttackFrames = 9;
constexpr int kDarkMagicFrames = 10;
constexpr int kIceMagicFrames = 30;
constexpr int kPawnFrames = 5;
constexpr int kJackSkillFrames = 45;
constexpr int kJackSkillLoaded = 10;
constexpr int kFireFrames = 27;
constexpr int kKingAttackFrames = 5;
constexpr int kTetraAttackFrames = 20;
constexpr int kMiriaAttackFrames = 8;
constexpr int kShadowAttackFrames = 10;
constexpr int kSoldierAttackFrames = 5;
constexpr int kQueenAttackFrames = 8;
constexpr int kHedgehogAttackFrames = 10;
constexpr int kKnightAttackFrames = 9;

// Frames the crystal-magic animation lasts (its last t).
constexpr int kCrystalMagicLastFrame = 119;

class SimEffectData {
 public:
  // The animators read the battle's model and its cursor and scroll; every
  // sound loaded is also listed in soundList, whose volumes the battle sets.
  SimEffectData(const BattleModel& model, const BattleScreen& screen, std::vector<int>& soundList);
  ~SimEffectData();
  SimEffectData(const SimEffectData&) = delete;
  SimEffectData& operator=(const SimEffectData&) = delete;

  // Loaders: the set's sound (kept at the effect volume), then its pictures.
  void loadFireBall();
  void loadCrystalBreak();
  void loadGolemAttack();
  void loadRabbitAttack();
  void loadBeeAttack();
  void loadDarkMagic();
  void loadIceMagic();
  void loadJackSkill();
  void loadFire();
  void loadKingAttack();
  void loadTetraAttack();
  void loadMiriaAttack();
  void loadShadowAttack();
  void loadSoldierAttack();
  void loadQueenAttack();
  void loadHedgehogAttack();
  void loadKnightAttack();
  // "Resource/画像/効果/" + name + "(n).png" for n = 1..count into slot n - 1.
  void loadNumberedFrames(int* frames, const std::string& name, int count);

  // The animator of an effect: one call per attack frame. target is the
  // player's target unit (BattleModel::attackTarget); ミリア's also takes -1
  // for none.
  void animate(AttackEffect effect, int target);
  // The effects that are not a timed sheet.
  void animateFireBall(int target);
  void animateJackSkill(int target);
  void animateMiriaAttack(int target);

  // The picture the draw shows now, -1 for none.
  int currentPicture() const;

  // Where a timed sheet effect is anchored.
  enum Anchor {
    ANCHOR_FACED_CELL,
    ANCHOR_TARGET_BY_SIDE,
    ANCHOR_AI_TARGET,
    ANCHOR_TARGET_BY_PHASE,
    ANCHOR_SKILL_TARGET
  };
  // One set of the timed sheet effects.
  struct TimedSheet {
    Anchor anchor;
    double offsetX, offsetY;
    unsigned delay;  // pictures start once t is above it
    int pace;        // frames per picture (of activeFrameCount)
    int limit;       // pictures shown
  };

  const BattleModel& model;    // not owned
  const BattleScreen& screen;  // not owned
  int travelX = 0, travelY = 0;
  double originX = 0.0, originY = 0.0;
  double aimCos = 0.0, aimSin = 0.0;
  unsigned char soundPlayed = 0;
  int frameCounter = 0;
  double drawX = 0.0, drawY = 0.0;
  int frameIndex = -1;
  const int* currentFrames = nullptr;
  int currentFrameCount = 0;  // slots of currentFrames
  unsigned char mirrored = 0;

  // Sounds, in load order; each is also listed in the battle's effectSounds.
  int crystalBreakSound = -1;
  int golemAttackSound = -1;
  int fireBallSound = -1;
  int rabbitAttackSound = -1;  // also the pawn's
  int beeAttackSound = -1;
  int darkMagicSound = -1;
  int iceMagicSound = -1;
  int fireSound = -1;
  int jackSkillSound = -1;
  int kingAttackSound = -1;
  int tetraAttackSound = -1;
  int miriaAttackSound = -1;
  int shadowAttackSound = -1;
  int soldierAttackSound = -1;
  int queenAttackSound = -1;
  int hedgehogAttackSound = -1;
  int knightAttackSound = -1;

  int golemCreateFrames[kGolemCreateFrames];
  int fireBallFrames[kFireBallFrames];          // pictures 2..30 in slots 1..29
  int crystalBreakFrames[kCrystalBreakFrames];  // pictures 80, 78 .. 2
  int golemAttackFrames[kGolemAttackFrames];
  int rabbitAttackFrames[kRabbitAttackFrames];
  int beeAttackFrames[kBeeAttackFrames];
  int darkMagicFrames[kDarkMagicFrames];
  int iceMagicFrames[kIceMagicFrames];
  int pawnFrames[kPawnFrames];
  int jackSkillFrames[kJackSkillFrames];
  int fireFrames[kFireFrames];
  int kingAttackFrames[kKingAttackFrames];
  int tetraAttackFrames[kTetraAttackFrames];
  int miriaAttackFrames[kMiriaAttackFrames];
  int shadowAttackFrames[kShadowAttackFrames];
  int soldierAttackFrames[kSoldierAttackFrames];
  int queenAttackFrames[kQueenAttackFrames];
  int hedgehogAttackFrames[kHedgehogAttackFrames];
  int knightAttackFrames[kKnightAttackFrames];

 private:
  std::vector<int>& soundList;  // not owned

  int loadEffectSound(const char* file);
  void loadSheet(const char* file, int count, int perRow, int rows, int w, int h, int* frames);
  // The screen point of the anchor; false when it does not exist.
  bool anchorPoint(Anchor anchor, int target, double& px, double& py) const;
  bool cellPoint(int x, int y, double& px, double& py) const;
  bool unitPoint(int index, double& px, double& py) const;
  bool crystalPoint(int index, double& px, double& py) const;
  bool aiTargetPoint(double& px, double& py) const;
  bool phaseTargetPoint(int target, double& px, double& py) const;
  // Time since the attack began (0 on its first animator call).
  unsigned elapsed() const;
  void useFrames(const int* frames, int count);
  void playOnce(int sound);
  // The shared step of the timed sheet effects; false while hidden before
  // its delay or without an anchor.
  void animateTimedSheet(const TimedSheet& sheet, int target, const int* frames, int count, int sound);
  // One timed sheet set: its timing, pictures, sound and mirroring.
  struct TimedSet {
    TimedSheet sheet;
    const int* frames;
    int count;
    int sound;
    int mirror;  // MirrorRule
  };
  // The timed sheet set of an effect; false for the effects with animators
  // of their own.
  bool timedSetOf(AttackEffect effect, TimedSet& out) const;
};

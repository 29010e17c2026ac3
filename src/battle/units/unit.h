// Every combatant on the battle map. A unit is built from its name alone: the
// unit table in unit.cpp fills in its values, commands and sprite sheets, and
// the rest of the battle recognises units by that name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "battle/map/map.h"

enum Side { SIDE_ALLY = 10, SIDE_ENEMY = 20 };

enum Attribute {
  ATTR_JOKER = -1,
  ATTR_NONE = 0,
  ATTR_SPADE = 1,
  ATTR_HEART = 2,
  ATTR_DIAMOND = 3,
  ATTR_CLUB = 4,
};

enum CommandKind {
  CMD_MOVE = 10,
  CMD_ACTION = 20,
  CMD_CRYSTALLIZE = 30,
  CMD_CRYSTAL_SHIFT = 40,
  CMD_WAIT = 50,
};

enum AnimKind {
  ANIM_IDLE_FRONT = 0,
  ANIM_IDLE_BACK = 1,
  ANIM_ATTACK_FRONT = 2,
  ANIM_ATTACK_BACK = 3,
  ANIM_WALK_FRONT = 4,
  ANIM_WALK_BACK = 5,
  ANIM_KIND_COUNT = 6,
};

// The attack effect a unit kind shows (the effect store's sets).
enum AttackEffect {
  EFFECT_RABBIT = 0,  // also every kind without one of its own
  EFFECT_GOLEM,
  EFFECT_FIRE,
  EFFECT_HEDGEHOG,
  EFFECT_BEE,
  EFFECT_DARK_MAGIC,
  EFFECT_FIRE_BALL,
  EFFECT_ICE_MAGIC,
  EFFECT_JACK_SKILL,
  EFFECT_QUEEN,
  EFFECT_MIRIA,  // her skill shows no picture
  EFFECT_PAWN,
  EFFECT_KNIGHT,
  EFFECT_KING,
  EFFECT_TETRA,
  EFFECT_SOLDIER,
  EFFECT_SHADOW,
};

// How the attacker's own attack sheet plays while its attack runs.
struct AttackSheetPlay {
  enum Kind { CYCLE, ONCE_AT_OWN_PACE, ONCE } kind = CYCLE;
  int every = 0, cap = 0;  // ONCE: one picture on every multiple of `every`, held at `cap`
};

// Where the attack sheet draws from the unit's own offset, by facing
// (Y_MINUS, X_PLUS, Y_PLUS, X_MINUS): its pictures are cut wider or taller
// than the idle ones.
struct AttackDrawShift {
  int dx[4] = {}, dy[4] = {};
};

// A kind whose skill plays a sheet of its own (the special sheet) in place of
// its attack sheet, and how its skill's effect is drawn.
struct SkillSheet {
  const char* suffix;
  int count, perRow, rows, pieceW, pieceH;
  int stepEvery;               // one picture every this many frames
  int holdPicture, holdSteps;  // it pauses on this picture for this many steps
  int lastPicture;             // and stops on this one
  int jumpFirst, jumpLast;     // these pictures draw over the struck cell
  int drawX, drawY;            // from the unit's cell point
  int jumpX, jumpY;            // from the struck cell's point
  bool marksCross;             // the cursor also marks the four cells around it
  double effectScale;          // the skill's effect drawn this much larger
  int effectX, effectY;        // and shifted by this
};

constexpr int UNIT_SKILL_SLOTS = 10;
constexpr int UNIT_FRAME_SLOTS = 20;
constexpr int UNIT_SPECIAL_FRAME_SLOTS = 100;
constexpr int kUnitDrawOffsetX = 8;
constexpr int kUnitDrawOffsetY = -42;
// A name containing this is a golem; one containing the bone-rabbit mark is a
// bone rabbit.
extern const char* const GOLEM_NAME_MARK;
extern const char* const BONE_RABBIT_NAME_MARK;
constexpr int kUnitPaletteSize = 27;
// The editor's unit palette, in the order of its portraits.
extern const char* const UNIT_PALETTE_NAMES[kUnitPaletteSize];

// One unit-menu entry.
struct UnitCommand {
  std::string name;
  int kind = CMD_WAIT;
};

class UnitState;
class UnitSheets;

struct Unit : MapObject {
  std::vector<std::unique_ptr<UnitCommand>> commands;  // in menu order
  int side = SIDE_ALLY;
  int attribute = ATTR_NONE;
  std::string name;
  std::vector<int> damagePopups;
  std::string skills[UNIT_SKILL_SLOTS];
  int move = 5;
  int range = 2;
  int attack = 2;
  int breakPower = 1;
  int idleFrontFrames[UNIT_FRAME_SLOTS];
  int idleBackFrames[UNIT_FRAME_SLOTS];
  int walkFrontFrames[UNIT_FRAME_SLOTS];
  int walkBackFrames[UNIT_FRAME_SLOTS];
  int attackFrontFrames[UNIT_FRAME_SLOTS];
  int attackBackFrames[UNIT_FRAME_SLOTS];
  int specialFrames[UNIT_SPECIAL_FRAME_SLOTS];
  int alpha = 255;
  MapCell walkStart;
  struct {
    int x = 0, y = 0, facing = 0;
  } undoCell;
  unsigned char leavesCorpse = 1;
  unsigned char walking = 0;
  unsigned char attacking = 0;
  unsigned char hasMoved = 0;
  unsigned char hasActed = 0;
  unsigned char finished = 0;
  unsigned char targeted = 0;
  unsigned char crystalActionUsed = 0;
  int hp = 5;
  int maxHP = 5;
  std::vector<UnitState*> statuses;  // not owned here: the statuses' own code keeps them
  int attackFrame = 0;
  int animSpeed[ANIM_KIND_COUNT];
  int animFrameCount[ANIM_KIND_COUNT];
  int dimOnAttack = 0;
  int attackDuration = 50;

  // A battle's unit: its frames are the shared pieces of the battle's sheets.
  Unit(const std::string& name, UnitSheets& sheets);
  // A unit of its own: it loads its sheets itself and never deletes them
  // (tests and tools).
  explicit Unit(const std::string& name);
  // Without loadSheets only the values are set and every frame stays -1
  // (tools that want the table without pictures).
  Unit(const std::string& name, bool loadSheets);
  ~Unit();
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;

  // With a library the frames come from its sheets, else (loadSheets) the
  // unit loads its own.
  void initFromName(const std::string& name, bool loadSheets = true, UnitSheets* library = nullptr);
  // The frame array of an animation kind.
  int* framesOf(int animKind);
  const int* framesOf(int animKind) const { return const_cast<Unit*>(this)->framesOf(animKind); }
  // Removes every command of this name (order of the rest kept).
  void removeCommand(const std::string& commandName);
  bool hasCommand(const std::string& commandName) const;
};

bool isGolemName(const std::string& name);
bool isBoneRabbitName(const std::string& name);

// The attack effect of a unit of this name (its skill's when skill is set).
AttackEffect attackEffectOf(const std::string& name, bool skill);
// How the attack sheet of a unit of this name plays.
AttackSheetPlay attackSheetPlayOf(const std::string& name);

// How far the attack sheet of a unit of this name draws from its offset.
void attackDrawShiftOf(const std::string& name, int facing, int& dx, int& dy);
// The skill sheet of a unit of this name, or nullptr when its skill plays
// its attack sheet.
const SkillSheet* skillSheetOf(const std::string& name);
// The guide line of the skill of a unit of this name ("" without one); it may
// hold "{damage}" and "{cost}", the skill's damage and HP cost.
const char* skillGuideOf(const std::string& name);

// One sprite sheet a unit of this name loads: the file suffix and the cut.
struct UnitSheetCut {
  int animKind;  // AnimKind, or -1 for the special sheet
  const char* suffix;
  int count, perRow, rows, pieceW, pieceH;
};
// Every sheet a unit of this name loads, in load order.
std::vector<UnitSheetCut> unitSheetCuts(const std::string& name);

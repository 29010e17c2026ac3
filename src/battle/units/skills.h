// The units' skills: one runner per battle that looks a skill id up and runs
// its handler, and holds the cell a skill was aimed at.
#pragma once

#include <map>
#include <string>

struct Unit;
struct Battlefield;

constexpr int SKILL_HANDLER_SLOTS = 100;
constexpr double DRAGON_DAMAGE_FACTOR = 1.5;
constexpr int kPutItemMaterialCount = 8;
// The golem materials ミリア puts down, in order; the last one only once.
extern const int PUT_ITEM_MATERIALS[kPutItemMaterialCount];

class SkillExecutor {
 public:
  using Handler = void (SkillExecutor::*)(Unit* unit, Battlefield* field);

  SkillExecutor();

  // Every skill but "charm" is aimed through the attack-target choice.
  static bool needsTarget(const std::string& skillId) { return skillId != "charm"; }
  // Runs the skill's handler; an unknown id does nothing.
  void run(const std::string& skillId, Unit* unit, Battlefield* field);

  // The unit hit is paralysed (again for 2 turns when it already is).
  void paralyze(Unit* unit, Battlefield* field);
  // The user's charm area (again for 2 turns when it already stands).
  void charm(Unit* unit, Battlefield* field);
  // Jack's dragon: 1.5 times his attack on the enemies of the target cross.
  void dragon(Unit* unit, Battlefield* field);
  // Lights a bomber golem's fuse (once).
  void explosion(Unit* unit, Battlefield* field);
  // Puts the next golem material on the target cell.
  void putItem(Unit* unit, Battlefield* field);

  std::map<std::string, int> handlerIndex;
  Handler handlers[SKILL_HANDLER_SLOTS] = {};
  int targetX = 0, targetY = 0;
  int putItemIndex = 0;
};

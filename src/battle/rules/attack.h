// Attack resolution: the attribute chart, the effect an attack shows and the
// frames of the ATTACK state, from the map dimming to the frame that settles
// the attack.
#pragma once

#include <cstdint>

#include "battle/units/unit.h"

struct BattleModel;

constexpr int DRAGON_ATTACK_DURATION = 350;
constexpr double DRAGON_HP_COST_FACTOR = 0.2;
// Attackers that darken the map lower its brightness by this step each frame
// until it is at or under the floor.
constexpr int kAttackDimStep = 20;
constexpr int kAttackDimFloor = 35;

// The attack after the attribute chart: doubled against the attribute it
// beats, halved against its master; none and joker are neutral.
int attributeDamage(int attack, int attackerAttribute, int targetAttribute);
// An ordinary hit: damage, counters and the pop-up.
void strikeUnit(BattleModel& model, const Unit& attacker, Unit& target);

// The effect the attacker shows, chosen by its name, and the unit it follows
// (-1 for none).
AttackEffect attackEffectShown(const BattleModel& model, const Unit& attacker, int& target);

// The unit of the running attack; nullptr once it has left the battle
// (removed while fading out), or when there is no map or no unit chosen.
Unit* attackingUnit(BattleModel& model);
// The attack whose attacker has left: it ends so the next one starts on its
// own clock, its targets are spared and the map is lit again.
void abandonAttack(BattleModel& model);
// The attack's frame before its effect plays: false while the map still dims
// (one step this frame); else the attacker is marked attacking and the
// attack's clock starts at the frame given.
bool beginAttackFrame(BattleModel& model, Unit& attacker, uint32_t frame);
// The attack's frame after its effect played: false while the attack lasts;
// else it resolves (skills, struck crystals and units), the attacker has
// acted and the map is lit again.
bool settleAttack(BattleModel& model, Unit& attacker, uint32_t frame);

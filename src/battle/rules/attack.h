// Attack resolution: the attribute chart, the attacker's effect and the one
// frame that settles an attack (the ATTACK state, SimAttackState).
#pragma once

struct SimSceneData;
struct Unit;

constexpr int DRAGON_ATTACK_DURATION = 350;
constexpr double DRAGON_HP_COST_FACTOR = 0.2;
// Attackers that darken the map lower its brightness by this step each frame
// until it is at or under the floor.
constexpr int kAttackDimStep = 20;
constexpr int kAttackDimFloor = 35;

// The attack after the attribute chart: doubled against the attribute it
// beats, halved against its master; none and joker are neutral.
int attributeDamage(int attack, int attackerAttribute, int targetAttribute);
// One frame of the attacker's effect, chosen by its name.
void playAttackEffect(SimSceneData& data, const Unit& attacker);
// An ordinary hit: damage, counters and the pop-up.
void strikeUnit(SimSceneData& data, const Unit& attacker, Unit& target);

#include "battle/rules/attack.h"

#include <string>

#include "battle/battle_model.h"
#include "battle/units/skills.h"
#include "shell/system_data.h"

namespace {

// The attribute each one beats (index by attribute 1..4).
constexpr int kBeats[5] = {0, ATTR_HEART, ATTR_DIAMOND, ATTR_CLUB, ATTR_SPADE};

bool suited(int attribute) { return attribute >= ATTR_SPADE && attribute <= ATTR_CLUB; }

}  // namespace

int attributeDamage(int attack, int attackerAttribute, int targetAttribute) {
  if (!suited(attackerAttribute) || !suited(targetAttribute)) return attack;
  if (kBeats[attackerAttribute] == targetAttribute) return attack * 2;
  if (kBeats[targetAttribute] == attackerAttribute) return attack / 2;
  return attack;
}

void strikeUnit(BattleModel& d, const Unit& attacker, Unit& target) {
  const int damage = attributeDamage(attacker.attack, attacker.attribute, target.attribute);
  GameStatistics& stats = systemData.statistics;
  StageRecord* record = d.stageRecord.get();
  if (target.side == SIDE_ALLY) {
    if (record) record->allyDamage += damage;
    stats.allyDamageTaken += damage;
    if (target.name == "ペムリン") stats.heroineDamageTaken += damage;
    // A name the stage lists twice counts twice.
    if (d.stageData && record) {
      for (const std::string& defended : d.stageData->defendedNames)
        if (defended == target.name) record->defendedDamage += damage;
    }
  } else {
    stats.damageDealt += damage;
    if (record) {
      record->damageDealt += damage;
      if (attacker.name == "ペムリン") record->heroineDamageDealt += damage;
    }
  }
  target.hp -= damage;
  target.damagePopups.push_back(-damage);
  // The joker's victims leave nothing to raise again.
  if (attacker.name == "骨兎ジョーカー" && target.hp <= 0) target.leavesCorpse = 0;
}

AttackEffect attackEffectShown(const BattleModel& d, const Unit& attacker, int& target) {
  const AttackEffect effect = attackEffectOf(attacker.name, d.skillAttack != 0);
  // ミリア's skill shows no picture.
  target = effect == EFFECT_MIRIA && d.skillAttack ? -1 : d.attackTarget;
  return effect;
}

Unit* attackingUnit(BattleModel& d) {
  // Once the attack has begun only its attacker is marked attacking: an
  // unmarked unit in its place means the attacker was removed from the list
  // and the next unit slid into its index; that unit must not act for it.
  const bool attackerGone = d.map == nullptr || d.selectedUnit < 0 ||
                            d.selectedUnit >= static_cast<int>(d.units.size()) ||
                            (d.attackStartFrame != 0 && !d.units[d.selectedUnit]->attacking);
  return attackerGone ? nullptr : d.units[d.selectedUnit];
}

void abandonAttack(BattleModel& d) {
  d.skillAttack = 0;
  d.attackStartFrame = 0;
  // Its targets are spared; a later attack must not find them still marked.
  for (Unit* u : d.units) u->targeted = 0;
  if (d.map != nullptr) {
    for (Crystal* c : d.map->crystals) c->targeted = 0;
    d.map->brightness = d.map->normalBrightness;
  }
}

bool beginAttackFrame(BattleModel& d, Unit& attacker, uint32_t frame) {
  Map& m = *d.map;
  if (m.brightness > kAttackDimFloor && attacker.dimOnAttack) {
    m.brightness -= kAttackDimStep;
    return false;
  }
  attacker.attacking = 1;
  if (d.attackStartFrame == 0) d.attackStartFrame = static_cast<int>(frame);
  return true;
}

bool settleAttack(BattleModel& d, Unit& attacker, uint32_t frame) {
  Map& m = *d.map;
  const bool dragon = d.skillAttack && attacker.name == "ジャック";
  const uint32_t duration = static_cast<uint32_t>(dragon ? DRAGON_ATTACK_DURATION : attacker.attackDuration);
  if (frame - static_cast<uint32_t>(d.attackStartFrame) <= duration) return false;

  // The frame the attack resolves.
  bool skillHandled = false;
  if (!d.enemyTurn && d.skillAttack && d.skillExecutor != nullptr) {
    if (attacker.name == "ミリア") {
      d.skillExecutor->run("putItem", &attacker, &d);
      d.skillAttack = 0;
      skillHandled = true;
    } else if (attacker.name == "ジャック") {
      const int cost = static_cast<int>(attacker.hp * DRAGON_HP_COST_FACTOR);
      attacker.hp -= cost;
      attacker.damagePopups.push_back(-cost);
      d.skillExecutor->run("dragon", &attacker, &d);
      skillHandled = true;
    }
  }

  if (d.enemyTurn && d.aiTargetUnit == -1 && !skillHandled) {
    // The enemy struck a crystal; the upkeep removes a broken one.
    if (d.aiTargetCrystal != -1) {
      for (Crystal* c : m.crystals) {
        if (!c->targeted) continue;
        c->durability -= attacker.breakPower;
        c->targeted = 0;
      }
    }
  } else {
    for (Unit* u : d.units) {
      if (!u->targeted) continue;
      if (!d.skillAttack) {
        strikeUnit(d, attacker, *u);
      } else if (attacker.name != "ジャック" && d.skillExecutor != nullptr) {
        d.skillExecutor->run(attacker.skills[0], u, &d);
      }
      u->targeted = 0;
    }
  }

  d.skillAttack = 0;
  attacker.attacking = 0;
  attacker.undoCell.x = attacker.undoCell.y = 0;
  attacker.attackFrame = 0;
  attacker.hasActed = 1;
  d.attackStartFrame = 0;
  m.brightness = m.normalBrightness;
  return true;
}

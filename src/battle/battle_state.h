// The battle's state machine: the state numbers and the objects that handle
// the player's states.
#pragma once

struct SimSceneData;

enum BattleState {
  NATURAL = 0,
  MOVE_CHOICE = 1,
  MOVEING = 2,
  MENU = 3,
  ATTACK_CHOICE = 4,
  ATTACK = 5,
  SIM_MENU = 6,
  ENEMY_TURN = 7,  // a name only: the enemy phase is NATURAL with enemyTurn set
  CRYSTAL_PLACE = 8,
  GOLEM_CREATE = 9,
  CRYSTAL_MAGIC = 10,
  GOLEM_EFFECT = 11,
  CONFIRM = 13,
  RESTART_STAGE = 14,
  CRYSTAL_SHIFT = 15,
  SHOW_CONDITIONS = 16,
  SHOW_BATTLE_START = 17,
  GUIDE_BOOK = 18,
  VICTORY = 50,
  DEFEAT = 60,
  EDIT_UNIT_DATA = 80,
  EDIT_STAGE_DATA = 81,
  EDIT_PALETTE = 90,
  RETURN_TITLE = 100,
};

// The yes/no questions of the battle (1 has no dialog).
enum ConfirmType {
  CONFIRM_END_TURN = 0,
  CONFIRM_CRYSTALLIZE = 2,
  CONFIRM_END_ACTION = 3,
  CONFIRM_RETURN_TITLE = 4,
  CONFIRM_RESTART = 5,
};

class GameState {
 public:
  explicit GameState(SimSceneData* d) : data(d) {}
  virtual ~GameState() = default;
  // Handles one frame of the state; returns the next state.
  virtual int update() = 0;

  SimSceneData* data;  // not owned
};

class SimNaturalState : public GameState {
 public:
  using GameState::GameState;
  int update() override;
};

class SimMoveChoiceState : public GameState {
 public:
  using GameState::GameState;
  int update() override;
};

class SimAttackChoiceState : public GameState {
 public:
  using GameState::GameState;
  int update() override;
};

class SimAttackState : public GameState {
 public:
  using GameState::GameState;
  int update() override;
};

class SimUnitMenuState : public GameState {
 public:
  using GameState::GameState;
  int update() override;
};

// Slots of SimSceneData::gameStates.
enum GameStateSlot {
  STATE_SLOT_NATURAL = 0,
  STATE_SLOT_MOVE_CHOICE = 1,
  STATE_SLOT_ATTACK_CHOICE = 2,
  STATE_SLOT_ATTACK = 3,
  STATE_SLOT_UNIT_MENU = 4,
};

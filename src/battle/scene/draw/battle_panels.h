// The battle frame's panels, menus and pop-ups, drawn over the map in the
// order of SimSceneDraw::draw: first the damage pop-ups and the panels, then
// (after the editor's windows) the menus, and last the guide book, the
// result screen and the yes/no dialog.
#pragma once

class SimSceneDraw;
struct SimSceneData;

// The vertical steps of a damage pop-up by its age in frames (0..50).
extern const int POPUP_BOUNCE[51];

// HP changes waiting in the units' pop-up lists: one number per unit at a
// time on one shared clock; an entry leaves its list after 60 frames.
void drawDamagePopups(SimSceneDraw& draw, SimSceneData& data);
// The unit and map panels, the attribute chart, the guide window, the
// condition windows and the battle-start picture.
void drawBattlePanels(SimSceneDraw& draw, SimSceneData& data, int state);
// The unit menu (MENU) and the system menu (SIM_MENU).
void drawBattleMenus(SimSceneDraw& draw, SimSceneData& data, int state);
// The guide book, the result screen or the yes/no dialog, above everything.
void drawBattleLastLayer(SimSceneDraw& draw, SimSceneData& data, int state);

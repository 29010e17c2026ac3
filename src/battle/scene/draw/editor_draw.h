// What the battle draws for the developer: the stage editor's windows, the
// debug lines and palette previews while debug mode is on, and the editor's
// file-name field.
#pragma once

struct SimSceneData;
class SceneDraw;

// Drawn last in the battle frame: over the map, the panels and the menus.
void drawEditorAndDebug(const SceneDraw& draw, SimSceneData& d, int state);

// The file-name prompt, over the unit and system menus and under the guide
// book, the result and the yes/no dialog.
void drawEditorTextField(const SimSceneData& d);

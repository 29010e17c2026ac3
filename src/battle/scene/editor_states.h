// The stage editor's window states (EDIT_PALETTE, EDIT_UNIT_DATA,
// EDIT_STAGE_DATA): the keys of the open window and the edits they ask for.
#pragma once

struct SimSceneData;

// One frame of the open window of kind (an EditorKind).
void updateEditorWindow(SimSceneData& d, int kind);

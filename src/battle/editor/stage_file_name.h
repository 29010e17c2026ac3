// The file a stage typed into the editor's prompt is written to. The name
// comes from the keyboard, so it must never reach outside "ExStageData/".
#pragma once

#include <string>

// The folder extra stages are read from and the editor writes to.
extern const char* const EDITOR_STAGE_FOLDER;

// "ExStageData/" + name + ".bin" in `path`. False, with the reason in `why`
// (Shift-JIS, for the screen), when the name is empty, begins with "." (a
// hidden file the game would never list), holds a folder separator, "..", a
// control character or an unreadable byte, or is too long for a file name.
bool editorStagePath(const std::string& sjisName, std::string& path, std::string& why);

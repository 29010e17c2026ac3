// Constructors of the screens, registered by their subsystems at start-up,
// so a scene can open another without the folders depending on each other.
// An entry left empty means that screen does not exist in this build: the
// caller then does nothing.
#pragma once

#include <string>

class Game;
class SceneController;

struct SceneFactory {
  SceneController* (*title)(Game*) = nullptr;
  SceneController* (*stageSelect)(Game*) = nullptr;
  SceneController* (*collection)(Game*) = nullptr;
  SceneController* (*option)(Game*, int fromBattle) = nullptr;
  SceneController* (*story)(Game*, const std::string& scriptName) = nullptr;
  SceneController* (*battle)(Game*, const std::string& stageName) = nullptr;
};

SceneFactory& sceneFactory();

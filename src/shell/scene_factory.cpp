/*
 * The one factory, built on first use and shared by all callers.
 */
#include "shell/scene_factory.h"

SceneFactory& sceneFactory() {
  static SceneFactory factory;
  return factory;
}

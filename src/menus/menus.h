// The menu screens: the option screen, the stage select and the gallery.
#pragma once

// Puts the option screen, the stage select and the gallery into the scene
// factory.
void registerMenuScenes();

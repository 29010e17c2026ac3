// The menu screens: the option screen and the stage select.
#pragma once

// Puts the option screen and the stage select into the scene factory.
void registerMenuScenes();

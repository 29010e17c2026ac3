// Start-up of the whole game: the file router, the screens, the save data,
// then the frame loop.
#pragma once

// Registers every screen's constructor in the scene factory.
void registerAllScenes();
// The file router, the screens and the loaded save data: everything the
// frame loop needs before the platform starts. Also used by whole-game tests.
void startGameServices();

int appMain(int argc, char** argv);

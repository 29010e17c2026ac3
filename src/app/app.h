// Start-up of the whole game: system data, scene registration, the main loop.
#pragma once

int appMain(int argc, char** argv);

// Entry point: everything else lives in the game library.
#include "app/app.h"

int main(int argc, char** argv) { return appMain(argc, argv); }

#include "app/app.h"

int appMain(int, char**) { return 0; }

// Statuses and skills live in battle/units/; this keeps the old include
// working for code written before they moved.
#pragma once

#include "battle/units/skills.h"
#include "battle/units/statuses.h"

#include "game/arena/TestManager.h"

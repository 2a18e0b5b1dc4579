#include "arena/TestManager.h"

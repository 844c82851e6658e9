#include "game/resources/ConstantDataMgr.h"


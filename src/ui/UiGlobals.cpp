#include "UiGlobals.h"

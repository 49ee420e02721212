#include "ServicesGlobals.h"

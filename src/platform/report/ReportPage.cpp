#include "ReportPage.h"

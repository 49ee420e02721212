#pragma once

#include "services/ServicesGlobals.h"

class TForm1;

// The main window.
inline TForm1* Form1 = nullptr;

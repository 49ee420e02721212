#pragma once

#include <QString>

class TGF;

// Shared values of the services module.
inline TGF* GF = nullptr;

#pragma once

#include "services/ReportRequest.h"

class ProgramIni;
class TDM2;
class TGF;

// What the main window hands the pages and dialogs it builds. The window is created before the
// data module and the services module, so it fills them in as they come: the program INI with its
// own creation, the data module and the services once the program has them. A page uses the data
// module only from the attachment of its data on; a window built without services has none.
struct ProgramParts
{
    TDM2* dm = nullptr;
    TGF* gf = nullptr;
    ProgramIni* ini = nullptr;
    // The values the pages' refreshes and customer choices leave for every report that follows.
    ReportValues reportValues;
};

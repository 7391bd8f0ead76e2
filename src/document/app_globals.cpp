// src/document/app_globals.cpp: the one application-wide object.
#include "document/app_globals.h"

namespace vexa {

AppGlobals& Globals()
{
    static AppGlobals globals;
    return globals;
}

void ResetGlobals()
{
    Globals() = AppGlobals{};
    BusyFlag() = false;
}

bool& BusyFlag()
{
    static bool busy = false;
    return busy;
}

}  // namespace vexa

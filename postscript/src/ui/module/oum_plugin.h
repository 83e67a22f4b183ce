// psdialogs' class factory and its plug-in object, IPrintOemUI2.
#pragma once

#include <windows.h>

HRESULT CreateOumClassFactory(REFIID iid, void** out);
LONG OumServerLocks();

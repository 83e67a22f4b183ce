// The module's attach and detach work (paths, the settings binding), with their trace lines.
#pragma once

#include <windows.h>

void Module_Attach(HINSTANCE instance);
void Module_Detach();

// The common sheet's standard pages, made inside compstui.
#pragma once

#include <windows.h>

#include "compstui.h"

// The tree page of a caller's item group, titled with the tab name; null when it cannot be made.
HPROPSHEETPAGE compstuiTreePage(COMPROPSHEETUI* ui, const WCHAR* tabName);

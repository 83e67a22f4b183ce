// What LoadIconW shares with the icon records: a shared icon lives as long as the process, so
// DestroyIcon leaves it.
#pragma once

#include "win/types.h"

namespace plat::ui::detail {

void shareIcon(HICON icon);
// Makes an icon record a cursor with its hotspot.
void makeCursor(HICON icon, int xHotspot, int yHotspot);

}  // namespace plat::ui::detail

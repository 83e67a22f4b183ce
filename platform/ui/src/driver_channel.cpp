// The program driver's channel: not yet served, so no driver ever drives the process.
#include "driver_hook.h"

namespace plat::ui::detail {

bool driverAttached() { return false; }
bool runDriverSteps() { return false; }
bool waitForDriverStep() { return false; }
bool waitForDriverPick(HWND, UINT&) { return false; }

}  // namespace plat::ui::detail

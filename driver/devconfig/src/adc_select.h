// The selection that TZZADC_SelectDevice runs after its checks: silently from the printer's
// port, else through the search wizard, each network step on a worker under a progress dialog.
#pragma once

#include "adc_device.h"

namespace adc {

// The interface result of the selection.
[[nodiscard]] LONG runSelection(AdcDevice& device, HWND parent);
// Destroys the device's kept workers, each waiting without limit for its thread.
void destroyKeptWorkers(AdcDevice& device);

}  // namespace adc

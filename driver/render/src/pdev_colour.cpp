// The graphics state a sheet begins with when the colour setting must be sent again.
#include "pdev_colour.h"

#include "render_services.h"

int Pdev_ResetColour(DrvPdev* pdev, int force) {
    if (!pdev) return -1;
    if (force || pdev->jobLayout.formOverlay) {
        if (pdev->drawState) {
            const JobLayout& l = pdev->jobLayout;
            GState_SetSwitches(pdev->drawState, 1, l.poster || l.booklet || l.reverseOrder ? 1 : 0);
            (void)GState_ForgetAll(pdev->drawState);
        }
    }
    return 0;
}

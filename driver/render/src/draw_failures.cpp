// A drawing call's watch on the stream writer's failures.
#include "draw_failures.h"

#include "spool_writer.h"

DWORD Draw_WriterFailures(const DrvPdev* pdev) {
    return pdev && pdev->spoolWriter ? pdev->spoolWriter->failures : 0;
}

BOOL Draw_End(DrvPdev* pdev, DWORD failuresBefore, bool drawn) {
    if (pdev && Draw_WriterFailures(pdev) != failuresBefore) {
        pdev->ddiFlags |= kDdiJobFailed;
        return FALSE;
    }
    return drawn ? TRUE : FALSE;
}

// Accessors of the control event.
#include "ctl_event.h"

int CtlEvent_GetDevmodePair(const CtlEvent* event, DrvDevmode** devmode, PrinterDataBlock** settings) {
    if (!event) return 0;
    if (devmode) *devmode = event->devmode;
    if (!settings) return 0;
    *settings = event->printerSettings;
    return devmode ? 1 : 0;
}

INT32 CtlEvent_GetPageIndex(const CtlEvent* event) { return event ? event->pageIndex : kNoPage; }

HWND CtlEvent_GetDialog(const CtlEvent* event) { return event ? event->dialog : nullptr; }

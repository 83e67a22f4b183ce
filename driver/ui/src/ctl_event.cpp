// Accessors of the control event.
#include "ctl_event.h"

#include "drvmem.h"

int CtlEvent_GetDevmodePair(const CtlEvent* event, DrvDevmode** devmode, PrinterDataBlock** settings) {
    if (!event) return 0;
    if (devmode) *devmode = event->devmode;
    if (!settings) return 0;
    *settings = event->printerSettings;
    return devmode ? 1 : 0;
}

INT32 CtlEvent_GetPageIndex(const CtlEvent* event) { return event ? event->pageIndex : kNoPage; }

HWND CtlEvent_GetDialog(const CtlEvent* event) { return event ? event->dialog : nullptr; }

int CtlEvent_SetChange(CtlEvent* event, DWORD code, WORD* idList, CtlItem* item) {
    if (!event) return 0;
    event->changeCode = code;
    if (event->idList && event->idList != idList) Mem_Free(event->idList);
    event->idList = idList;
    event->changedItem = item;
    return 1;
}

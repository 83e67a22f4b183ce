// drvui's document-event export: the graphics engine calls it in the printing application's
// process at each step of a document on a printer DC.
#include <windows.h>

#include "doc_events.h"
#include "export_trace.h"
#include "wtext.h"

extern "C" __declspec(dllexport) int WINAPI DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize,
                                                             PVOID in, ULONG outSize, PVOID out) {
    (void)Trace_Enter(WTEXT("DrvDocumentEvent"));
    int result = -1;
    try {
        result = DocEvent_Dispatch(printer, dc, event, inSize, in, outSize, out);
    } catch (...) {
        result = -1;  // nothing crosses the export
    }
    return traceResult(WTEXT("DrvDocumentEvent RetValue = %d"), result);
}

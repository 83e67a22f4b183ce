// The finish screen's record of the install engines' outcome.
#include "FinishRecord.h"

void CFinish::SetResult(int code, const WCHAR* text) {
    if (code == 0) Succeeded = 0;
    ResultText = text ? text : WTEXT("");
}

void CFinish::AddPrinterEntry(const WCHAR* queue, const WCHAR* share, const WCHAR* pdl, int makeDefault, int connected) {
    FinishEntry e;
    e.Queue = queue ? queue : WTEXT("");
    e.Share = share ? share : WTEXT("");
    e.Pdl = pdl ? pdl : WTEXT("");
    e.MakeDefault = makeDefault;
    e.Connected = connected;
    Entries.push_back(e);
}

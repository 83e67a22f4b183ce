// OLE's start-up on a thread: the apartment of CoInitializeEx, and the count of the thread's
// OLE entries, so that only entries made here are undone here.
#include <ole2.h>

namespace {

thread_local unsigned t_oleEntries = 0;

}  // namespace

extern "C" HRESULT WINAPI OleInitialize(LPVOID pvReserved) {
    if (pvReserved) return E_INVALIDARG;
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(hr)) return hr;
    // A second entry answers as the apartment's second entry does: S_FALSE.
    return t_oleEntries++ == 0 ? hr : S_FALSE;
}

extern "C" void WINAPI OleUninitialize(void) {
    if (t_oleEntries == 0) return;
    --t_oleEntries;
    CoUninitialize();
}

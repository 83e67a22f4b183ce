// OLE on a thread: the single-threaded apartment COM gives, with OLE's own state on top.
#pragma once

#include "objbase.h"

extern "C" {
// Enters the thread's single-threaded apartment (CoInitializeEx) and OLE: S_OK on the thread's
// first call, S_FALSE when the thread had COM already or for each further call (each matched by
// one OleUninitialize); RPC_E_CHANGED_MODE when the thread is in the multithreaded apartment,
// E_INVALIDARG for a reserved argument that is not null.
WINBASEAPI HRESULT WINAPI OleInitialize(LPVOID pvReserved);
// Undoes one successful OleInitialize of the thread (its CoInitializeEx with it); nothing on a
// thread without one outstanding.
WINBASEAPI void WINAPI OleUninitialize(void);
}

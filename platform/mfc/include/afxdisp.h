// The class library's OLE start-up for a program: OLE on the application's thread with the
// thread's message filter, undone when the application ends, and control containment.
#pragma once

#include "afxwin.h"

#include <ole2.h>

class COleMessageFilter;

// OLE on the calling thread (OleInitialize) and its message filter registered; once per module,
// undone by the application's ExitInstance. FALSE when OLE cannot be entered (the thread is in
// the multithreaded apartment).
BOOL AfxOleInit();
// The filter AfxOleInit registered for the thread; null before.
COleMessageFilter* AfxOleGetMessageFilter();
// The program's windows may hold controls; recorded, as nothing else here needs it.
void AfxEnableControlContainer();
BOOL AfxOleControlContainerEnabled();

// The quality page (its two item tables), the job-time dialog with its two-part explanation and
// the dialog whose note shows for one combination of its settings: their dialog procedures and
// the handlers of their own items.
#pragma once

#include <windows.h>

#include "ctl_event.h"
#include "page_procs.h"

struct CtlItem;

INT_PTR CALLBACK QualityPageDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Page4Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Page21Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The mode list 1224: setting 293 at 2 shows the choice 390, at 3 the choice 23, and any other
// value hides the list on its empty choice; then the kind handler.
int QualityPage_ModeHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// Its picture 2235: the choice 390 for 2, the empty choice otherwise.
int QualityPage_ModePictureHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item,
                                   void* extra);
// The first table's Defaults: enabled at activation unless the job type (334) is 5; a click runs
// QualityPage_DefaultsClick. The second table's: the click alone.
int QualityPage_DefaultsHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item,
                                void* extra);
int QualityPage_DefaultsHandler2(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item,
                                 void* extra);
// The page's settings back to the description's, then its follow-up rules: 300 dpi where the
// capability 0x80000 asks for it and setting 443 is 0; the print quality (14) back to the
// description's, with its change notice, when setting 271 was 1032; setting 350 back to the
// description's when 271 now holds the description's value. 0, or 1 when setting 271 cannot be
// read (before the Defaults nothing is done) or a rule's setting could not be read or written.
int QualityPage_DefaultsClick(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);

// The job-time dialog's initialisation: the common one, then its explanation into control 1315.
LRESULT Page4Dlg_Init(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex,
                      PageInvocation* invocation);
// The explanation: `first`, a line feed and `second` while the two stay below 770 characters,
// else `first` alone; into `out` of `chars` characters (cut to fit). The length written.
int Page4_ComposeText(const WCHAR* first, const WCHAR* second, WCHAR* out, int chars);

// The note 1572: the kind handler, then, where the capability -65499 is set, DuplexNote_Update
// at activation and refresh.
int Page21_NoteHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// The note and control 1573 shown for setting 332 at 1 and 333 at 4 printed on two sides
// (dmDuplex other than 1), unless the description's media record for setting 388's value carries
// its flag; hidden otherwise. 1; 0 when a setting or the record cannot be read (nothing changes).
int DuplexNote_Update(CtlEvent* event, HWND dialog);

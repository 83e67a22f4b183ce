// The frame fixture's resource ids, shared by its program and its resource script.
#pragma once

#define IDR_MAINFRAME 128
#define IDR_NEW_MENU 139
#define IDD_SEARCH_BAR 129
#define IDB_TOOLBAR 130
#define IDC_SEARCH_LABEL 1000
#define IDC_SEARCH_TEXT 1001
#define IDC_PIN_LABEL 1002
#define IDC_PIN 1003

#define ID_FILE_SAVE 32777
#define ID_EDIT_DELETE 32783
#define ID_NEW_ITEM 32816
#define ID_NEW_FAX 32812
#define ID_NEW_MAIL 32814
#define ID_EDIT_COPY 57634
#define ID_EDIT_PASTE 57637
#define ID_APP_EXIT 57665
#define ID_NEXT_PANE 57680
#define ID_PREV_PANE 57681

#define IDS_READY 59136
#define IDS_TITLE 59137

// The frame's windows, as frames number their bars and panes.
#define IDW_TOOLBAR 59392
#define IDW_STATUS_BAR 59393
#define IDW_REBAR 59396
#define IDW_SEARCH_BAR 59397
#define IDW_PANE 59648

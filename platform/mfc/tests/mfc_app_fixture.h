// The class library's fixture program's resource ids, shared by its classes and its resource
// script.
#pragma once

#define IDR_MAINFRAME 128
#define IDD_SEARCH_BAR 129
#define IDD_OPTIONS 130
#define IDR_NEW_MENU 139
#define IDP_OLE_INIT_FAILED 100

#define IDC_SEARCH_LABEL 1000
#define IDC_SEARCH_TEXT 1001
#define IDC_NAME_LABEL 1010
#define IDC_NAME 1011
#define IDC_COUNT_LABEL 1012
#define IDC_COUNT 1013
#define IDC_KIND_GROUP 1014
#define IDC_KIND_FAX 1015
#define IDC_KIND_MAIL 1016
#define IDC_KIND_SERVER 1017
#define IDC_NOTIFY 1018

// Commands: the document's, the views', the frame's and the application's.
#define ID_FIXTURE_SAVE_ALL 32777
#define ID_FIXTURE_DELETE 32783
#define ID_FIXTURE_NEW_FAX 32812
#define ID_FIXTURE_NEW_MAIL 32814
#define ID_FIXTURE_NEW 32816
#define ID_FIXTURE_CHANGE 32820
#define ID_FIXTURE_OPTIONS 32821
// The status pane that names the active view.
#define ID_INDICATOR_VIEW 32830

// What the handlers say in status pane 0.
#define IDS_SAID_SAVE 33001
#define IDS_SAID_DELETE 33002
#define IDS_SAID_NEW_FAX 33003
#define IDS_SAID_NEW_MAIL 33004
#define IDS_SAID_CHANGE 33005
#define IDS_SAID_ABOUT 33006
#define IDS_SAID_COPY_TREE 33007
#define IDS_SAID_COPY_LIST 33008
#define IDS_SAID_COPY_NOTE 33009
#define IDS_SAID_OPTIONS 33010
#define IDS_VIEW_TREE 33011
#define IDS_VIEW_LIST 33012
#define IDS_VIEW_NOTE 33013
#define IDS_NODE_BOOKS 33020
#define IDS_NODE_PRINTER 33021
#define IDS_NODE_FAX 33022
#define IDS_NODE_MAIL 33023
#define IDS_NODE_PCFAX 33024
#define IDS_COLUMN_NAME 33030
#define IDS_COLUMN_NUMBER 33031
#define IDS_NOTE_TEXT 33032

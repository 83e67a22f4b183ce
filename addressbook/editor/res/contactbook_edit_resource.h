// The ids of the address book program's editors, membership, confirmation and search dialogs
// (contactbook_edit.rc and its German twin), beside the program's own ids.
#pragma once

#include "contactbook_resource.h"

// Dialog templates.
#define IDD_ED_SEARCH 131
#define IDD_ED_FAX_ENTRY 135
#define IDD_ED_MEMBERSHIP 138
#define IDD_ED_EMAIL_ENTRY 139
#define IDD_ED_PCFAX_ENTRY 141
#define IDD_ED_PCFAX_GROUP 163
#define IDD_ED_CONFIRM 165
#define IDD_ED_FAX_GROUP 166
#define IDD_ED_EMAIL_GROUP 167

// Icons and cursors: the books' pictures, the header sort marks and the drag cursors.
#define IDI_ED_PCFAX 131
#define IDI_ED_EMAIL 132
#define IDI_ED_FAX 133
#define IDI_ED_SORT_DOWN 181
#define IDI_ED_SORT_UP 182
#define IDC_ED_DRAG_OVER 105
#define IDC_ED_DRAG_OUT 106

// Controls of the entry and group editors.
#define IDC_ED_COMPANY_LABEL 1007
#define IDC_ED_COMPANY 1008
#define IDC_ED_NOTE_LABEL 1009
#define IDC_ED_NOTE 1011
#define IDC_ED_ID_LABEL 1030
#define IDC_ED_ID 1031
#define IDC_ED_SPECIFY 1032
#define IDC_ED_NAME_LABEL 1033
#define IDC_ED_NAME 1034
#define IDC_ED_NUMBER_LABEL 1035
#define IDC_ED_NUMBER 1036
#define IDC_ED_GROUPS_LABEL 1037
#define IDC_ED_GROUPS 1038
#define IDC_ED_MEMBERSHIP 1039
#define IDC_ED_GROUP_NAME_LABEL 1051
#define IDC_ED_GROUP_NAME 1052
#define IDC_ED_MEMBERS_LABEL 1053
#define IDC_ED_MEMBERS 1054
#define IDC_ED_EMAIL_LABEL 1056
#define IDC_ED_EMAIL 1057

// The membership dialog.
#define IDC_MB_LEFT_LABEL 1044
#define IDC_MB_LEFT 1045
#define IDC_MB_ADD 1046
#define IDC_MB_RIGHT_LABEL 1053
#define IDC_MB_RIGHT 1038
#define IDC_MB_REMOVE 1022

// The confirmation dialog.
#define IDC_CF_ICON 1041
#define IDC_CF_MESSAGE 1042
#define IDC_CF_COUNT 1032
#define IDC_CF_LIST 1033

// The search dialog.
#define IDC_SR_TEXT_LABEL 1008
#define IDC_SR_TEXT 1009
#define IDC_SR_MODE_LABEL 1010
#define IDC_SR_MODE 1011
#define IDC_SR_DIRECTION 1012
#define IDC_SR_UP 1013
#define IDC_SR_DOWN 1014
#define IDC_SR_CLEAR 1015
#define IDC_SR_NEXT 1016

// Texts.
#define IDS_ASK_DELETE 101
#define IDS_SEARCH_AGAIN 102
#define IDS_TITLE_PCFAX_ENTRY 61232
#define IDS_TITLE_PCFAX_GROUP 61234
#define IDS_TITLE_FAX_ENTRY 61236
#define IDS_TITLE_FAX_GROUP 61238
#define IDS_TITLE_EMAIL_ENTRY 61240
#define IDS_TITLE_EMAIL_GROUP 61241
#define IDS_CONFIRM_COUNT 61278
#define IDS_CONFIRM_MESSAGE 61279
#define IDS_COPY_NAME 61280
#define IDS_COPY_NAME_N 61281
#define IDS_MB_SELECTABLE_ENTRIES 61290
#define IDS_MB_MEMBERS 61291
#define IDS_MB_SELECTABLE_GROUPS 61292
#define IDS_SEARCH_ANY 61294
#define IDS_SEARCH_ALL 61295
#define IDS_SEARCH_NONE 61296
#define IDS_SEARCH_START 61297
#define IDS_SEARCH_END 61298
#define IDS_MB_MEMBER_OF 61301
#define IDS_CURRENT_MEMBERSHIP 61269

// The entry list's context menus: for empty space and for a selection; the group list's
// commands follow the first one.
#define IDR_MENU_CTX_LIST_SPACE 171
#define IDR_MENU_CTX_LIST_ROWS 172
#define ID_CBK_ADD_TO_GROUP_FIRST 36001

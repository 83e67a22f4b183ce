// The string, dialog, control and bitmap ids of twainsource's resources, shared by its code
// and its resource script (and the language library's texts, which use the same string ids).
#pragma once

// Identity strings.
#define IDS_MANUFACTURER 0
#define IDS_PRODUCT_FAMILY 1
#define IDS_PRODUCT_NAME 2
#define IDS_VERSION_INFO 3

// Device messages, captions and companion libraries.
#define IDS_TITLE_ABOUT 3013
#define IDS_UNIT_INCHES 1034
#define IDS_UNIT_CENTIMETRES 1035
#define IDS_UNIT_MILLIMETRES 1036
#define IDS_UNIT_PIXELS 1037
#define IDS_UNIT_PICAS 1038
#define IDS_UNIT_POINTS 1039
#define IDS_WARNING 1041
#define IDS_UNIT_SHORT_INCHES 1046
#define IDS_UNIT_SHORT_CENTIMETRES 1047
#define IDS_UNIT_SHORT_MILLIMETRES 1049
#define IDS_UNIT_SHORT_PIXELS 1050
#define IDS_UNIT_SHORT_PICAS 1051
#define IDS_UNIT_SHORT_POINTS 1052
#define IDS_HOME_PAGE 1060
#define IDS_POWER_OFF 1061
#define IDS_DRIVER_CAPTION 1062
#define IDS_TONEFIX_LIBRARY 1064
#define IDS_CIL_CREATE 1065
#define IDS_CIL_DELETE 1066
#define IDS_CIL_MODE 1067
#define IDS_CIL_INIT 1068
#define IDS_CIL_PARAM 1069
#define IDS_CIL_FINISH 1070
#define IDS_CIL_CORRECT 1071
#define IDS_ABOUT_VERSION 1076
#define IDS_DIALOG_FACE 1077
#define IDS_NO_ORIGINAL 1090
#define IDS_FILTER_LIBRARY 1103
#define IDS_FGF_CREATE 1104
#define IDS_FGF_RUN 1105
#define IDS_FGF_RELEASE 1106
#define IDS_FGF_ZOOM 1107
#define IDS_FGF_FULLTOGRAY 1108
#define IDS_DOCUMENT_JAM 1110
#define IDS_SCANNER_IN_USE 1111
#define IDS_FEEDER_COVER_OPEN 1112
#define IDS_SCANNER_PROFILE 3001
#define IDS_DEVICE_NAME 3003
#define IDS_DEVICE_LIBRARY 3004
#define IDS_READ_SIZE 3092
#define IDS_ABOUT_PRODUCT 3098
#define IDS_ABOUT_COPYRIGHT 3099
#define IDS_SRGB_PROFILE 5000

// The About box (the second template for a Shift-JIS owner) and its controls.
#define IDD_ABOUT 238
#define IDD_ABOUT_SJIS 1022
#define IDC_ABOUT_HOME_PAGE 1062
#define IDC_ABOUT_LOGO 1175
#define IDC_ABOUT_PRODUCT 1221
#define IDC_ABOUT_COPYRIGHT 1222
#define IDC_ABOUT_VERSION 1223
#define IDB_ABOUT_LOGO 110

// The registry: the two keys (localised paths) and the driver key's value names.
#define IDS_REG_DRIVER_KEY 1072
#define IDS_REG_DEFAULT_SCAN_MODE 1073
#define IDS_REG_USER_KEY 1074
#define IDS_REG_VERSION 1080
#define IDS_REG_HARDWARE_GRAY 5001
#define IDS_REG_MONO_REVERSE 5002
#define IDS_REG_CONVERT_SRGB 5100
#define IDS_REG_RAW_SAVE 5101

// The progress window, its Cancel button and the hidden button whose place the bar takes, and
// its texts.
#define IDD_PROGRESS 1020
#define IDC_PROGRESS_BAR_PLACE 1167
#define IDC_PROGRESS_CANCEL 1217
#define IDS_PROGRESS_WAITING 1056
#define IDS_PROGRESS_FINISHED 1057
#define IDS_PROGRESS_TITLE 3005
#define IDS_PROGRESS_CANCEL 3016

// The scan dialog (the second template for a Shift-JIS owner), its pages, controls, pictures,
// cursors and texts.
#define IDD_SCAN 107
#define IDD_SCAN_SJIS 1021
#define IDD_PAGE_BASIC 102
#define IDD_PAGE_QUALITY 1011
#define IDD_PAGE_OPTIONS 1012
#define IDC_SCAN_TABS 1014
#define IDC_SCAN_ABOUT 1136
#define IDC_SCAN_HELP 1137
#define IDC_SCAN_PREVIEW 1033
#define IDC_SCAN_SCAN 1034
#define IDC_SCAN_CLOSE 1174
#define IDC_SCAN_UNITS 1172
#define IDC_TOOL_SELECT 1152
#define IDC_TOOL_ZOOM_IN 1153
#define IDC_TOOL_ZOOM_OUT 1154
#define IDC_PREVIEW_PLACE_LEFT 1035
#define IDC_PREVIEW_PLACE_TOP 1036
#define IDC_PREVIEW_RULER 1139
#define IDC_SCAN_W_LABEL 1181
#define IDC_SCAN_W 1144
#define IDC_SCAN_H_LABEL 1182
#define IDC_SCAN_H 1145
#define IDC_SCAN_SIZE_LABEL 1183
#define IDC_SCAN_SIZE 1146
#define IDI_SCAN 235
#define IDC_CURSOR_DIALOG 250
#define IDC_CURSOR_BUSY 199
#define IDB_ZOOM_IN 200
#define IDB_ZOOM_OUT 201
#define IDB_ZOOM_OUT_OFF 202
#define IDB_ZOOM_IN_OFF 203
#define IDB_SELECT 204
#define IDB_SELECT_ON 205
#define IDB_ZOOM_IN_ON 206
#define IDB_ZOOM_OUT_ON 207
#define IDS_PAGE_BASIC 11
#define IDS_PAGE_QUALITY 12
#define IDS_PAGE_OPTIONS 1012
#define IDS_SCAN_TITLE 3005
#define IDS_SCAN_ABOUT 3006
#define IDS_SCAN_PREVIEW 3007
#define IDS_SCAN_SCAN 3008
#define IDS_SCAN_CLOSE 3009
#define IDS_SCAN_W 3010
#define IDS_SCAN_H 3011
#define IDS_SCAN_SIZE 3012
#define IDS_SCAN_HELP 3097
#define IDS_TAB_HEIGHT 1122
#define IDS_IMAGE_TOO_LARGE 1078
#define IDS_SIZE_MB 5110
#define IDS_SIZE_KB 5111

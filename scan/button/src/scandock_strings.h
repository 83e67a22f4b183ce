// String ids of scandock's own string table (scandock_strings.rc) and of its language files.
#pragma once

#define IDS_DISPLAY_NAME 1000
#define IDS_NO_SCAN_DRIVER 4001
#define IDS_NO_DESTINATION 4100
#define IDS_IMPORT_FAILED 4102
#define IDS_EXPORT_FAILED 4103
#define IDS_JPEG_IMAGE_TYPE 4104
#define IDS_INIT_FAILED 4105
#define IDS_EXECUTION_FAILED 4106
#define IDS_NOT_SUPPORTED 4107
#define IDS_MENU_SETTINGS_KEY 5000
#define IDS_SCAN_TYPE 5001
#define IDS_COLOR_MODE 5002
#define IDS_RESOLUTION 5003
#define IDS_PAPER_SIZE 5004
#define IDS_OUTPUT_FOLDER 5005
#define IDS_OPEN_APPLICATION 5006
#define IDS_TWAIN_PRODUCT 6000
#define IDS_TWAIN_MAKER 6001

// The event monitor dialog, its fields and the program's icon.
#define IDI_SCANDOCK 128
#define IDD_EVENT_MONITOR 129
#define IDC_STI_DEVICE 1000
#define IDC_STI_EVENT 1001
#define IDC_TWAIN_DS 1002
#define IDC_IMAGE_FOLDER 1003

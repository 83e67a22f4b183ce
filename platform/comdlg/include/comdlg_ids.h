// The templates of the common dialogs and the ids of their controls, shared by the templates,
// the dialogs' code and whoever drives them (a test, a host's script). The file dialog's ids are
// those Windows documents for its controls, so a caller's code that names them still finds them.
#pragma once

// Templates.
#define IDD_COMDLG_FILE 1536
#define IDD_COMDLG_COLOR 1540

// The file dialog.
#define IDC_FILE_NAME 0x0480        // edt1: the name typed
#define IDC_FILE_NAME_LABEL 0x0442  // stc3
#define IDC_FILE_TYPE 0x0470        // cmb1: the filter's descriptions
#define IDC_FILE_TYPE_LABEL 0x0441  // stc2
#define IDC_FILE_LIST 0x0460        // lst1: the folder's files that match the type
#define IDC_FILE_FOLDER 0x0440      // stc1: the folder shown
#define IDC_FILE_READONLY 0x0410    // chx1
#define IDC_FILE_NETWORK 0x040D     // psh14

// The colour dialog: the basic colours, the custom ones, the defining half.
#define IDC_COLOR_BASIC_FIRST 0x0600      // 48 swatches, row by row
#define IDC_COLOR_BASIC_COUNT 48
#define IDC_COLOR_CUSTOM_FIRST 0x0640     // 16 swatches, row by row
#define IDC_COLOR_CUSTOM_COUNT 16
#define IDC_COLOR_DEFINE 0x02CF           // "Define Custom Colors >>"
#define IDC_COLOR_RED 0x02C2
#define IDC_COLOR_GREEN 0x02C3
#define IDC_COLOR_BLUE 0x02C4
#define IDC_COLOR_CURRENT 0x02C5          // the sample of the colour chosen
#define IDC_COLOR_ADD 0x02C8              // "Add to Custom Colors"
#define IDC_COLOR_DIVIDER 0x02D0          // the right edge of the half shown when not full open

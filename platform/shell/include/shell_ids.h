// The shell's dialog templates and the ids of their controls, shared by the templates, the
// dialogs' code and whoever drives them (a test, m714e-ui).
#pragma once

#define IDD_SHELL_BROWSE 1
#define IDC_BROWSE_TITLE 0x3742
#define IDC_BROWSE_STATUS 0x3743
#define IDC_BROWSE_TREE 0x3741

// Ids of the resources the menu and image tests load (resource_module.rc, resource_program.rc).
#pragma once

#define IDR_MAIN 100
#define IDR_EXTENDED 101
#define IDR_CUT 102
#define IDR_EMPTY 103
#define IDR_EMPTY_EXTENDED 104
#define IDB_PALETTE 200
#define IDB_TRUE 201
#define IDB_NOT_A_BITMAP 202
#define IDI_TWO 300
#define IDC_FIXTURE_ARROW 310

#define ID_OPEN 1001
#define ID_CHECKED 1002
#define ID_GRAYED 1003
#define ID_RECENT_ONE 1004
#define ID_HELP 1005
#define ID_BIG 1010
#define ID_SMALL 1011
#define ID_INSIDE 1012
#define ID_VIEW 1013
#define ID_PROGRAM 1020

// Property-sheet pages (property_sheet_test.cpp).
#define IDD_SHEET_GENERAL 470
#define IDD_SHEET_PAPER 471
#define IDD_SHEET_WIDE 472
#define IDS_SHEET_PAPER_TITLE 470
#define IDC_SHEET_CHECK 4701
#define IDC_SHEET_EDIT 4702
#define IDC_SHEET_LIST 4703

// Ids of the framework window tests' resources, shared by the script and the tests.
#pragma once

#define IDD_EXCHANGE 100
#define IDD_TIMER 101
#define IDD_CHILD_PAGE 102

#define IDC_NUMBER 1001
#define IDC_UNSIGNED 1002
#define IDC_SHORT 1003
#define IDC_NAME 1004
#define IDC_CHECK 1005
#define IDC_RADIO1 1006
#define IDC_RADIO2 1007
#define IDC_RADIO3 1008
#define IDC_LIST 1009
#define IDC_COUNT 1010
#define IDC_OTHER 1011

#define IDS_PROMPT 200
#define IDS_COUNT_FORMAT 201
#define IDS_LONG 202

#define IDR_BCMENU 300
#define ID_BC_OPEN 40100
#define ID_BC_SAVE 40101
#define ID_BC_RECENT 40102
#define ID_BC_LUNA 40103

#define IDB_SPLASH_TEST 310

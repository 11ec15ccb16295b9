// Ids of the sample dialog that shows every basic control.
#pragma once

#define IDD_SAMPLE 900
#define IDI_SAMPLE 901

#define IDC_NAME 1001
#define IDC_PASSWORD 1002
#define IDC_MEMO 1003
#define IDC_NORMAL 1004
#define IDC_FAST 1005
#define IDC_BEST 1006
#define IDC_CONFIRM 1007
#define IDC_LIST 1008
#define IDC_FORMAT 1009
#define IDC_DEST 1010
#define IDC_LEVEL 1011
#define IDC_PROGRESS 1012
#define IDC_HELPBUTTON 1013

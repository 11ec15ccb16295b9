// Ids of the test program's resources, shared by the script and the tests.
#pragma once

#define IDD_PROGRESS 142
#define IDD_PLAIN 143
#define IDR_MAIN 240
#define IDR_EXTENDED 241
#define IDI_APP 128
#define IDC_CROSS 129
#define IDB_STRIP 304
#define IDR_BLOB 300
#define IDR_INLINE 301

#define IDC_INDEX 1040
#define IDC_PERCENT 1029
#define IDC_BAR 1026
#define IDC_STOP 1216
#define IDC_NAME 1052
#define IDC_MASK 1503
#define IDC_DEST 1272
#define IDC_TREE 1010
#define IDC_ENGLISH 1178
#define IDC_GROUP 1422

#define IDS_PROMPT 101
#define IDS_KANA 102
#define IDS_ESCAPES 103
#define IDS_EMPTY 104
#define IDS_LAST 65535

#ifndef RC_INVOKED_NEVER
#define IDS_CONDITIONAL 105
#else
#define IDS_CONDITIONAL 106
#endif

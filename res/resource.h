// The resource ids the program's code and the resource scripts share.
#pragma once

// ---------------------------------------------------------------------------
// GCA password dialog: a password or a key file for a GCA archive.
#define IDD_GCA_PASSWORD 152
#define IDC_GCA_PASSWORD_MODE 1090
#define IDC_GCA_KEYFILE_MODE 1091
#define IDC_GCA_KEYFILE 1092
#define IDC_GCA_PASSWORD 1093
#define IDC_GCA_PROMPT 1094
#define IDC_GCA_BROWSE 1095
#define IDC_GCA_MASK 1503

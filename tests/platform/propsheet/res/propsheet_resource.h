// Ids of the property sheet tests' pages, shared by the script and the tests.
#pragma once

#define IDD_PAGE_STANDARD 243
#define IDD_PAGE_EXTENDED 244

#define IDC_LEVEL 1063
#define IDC_PASSWORD 1073
#define IDC_NAME 1414
#define IDC_PATH 1406

#define IDS_TITLE 300

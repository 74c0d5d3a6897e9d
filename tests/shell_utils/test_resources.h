// Ids of the resources that the shell-utility tests own.
#pragma once
#define IDS_PLAIN 101
#define IDS_ACCENTED 102
#define IDS_LONG 103
#define IDS_MISSING 199
#define IDD_CHECKS 300
#define IDC_THREE_STATE 301
#define IDC_TWO_STATE 302

// Ids of the resources that the shell-utility tests own.
#pragma once
#define IDS_PLAIN 101
#define IDS_ACCENTED 102
#define IDS_LONG 200   // in a string block of its own: a resource file of its own holds it
#define IDS_MISSING 199   // its block exists, the string does not
#define IDS_MISSING_BLOCK 4000
#define IDD_CHECKS 300
#define IDC_THREE_STATE 301
#define IDC_TWO_STATE 302

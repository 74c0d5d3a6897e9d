// Resource ids of the plugin's icons and its opacity dialog.
#pragma once

#define IDI_ABOUT 200
#define IDI_STAY_ON_TOP 201
#define IDI_TRANSPARENCY 202

#define IDD_OPACITY 300
#define IDC_OPACITY_EDIT 301

// The plugin's options and their INI file.
#pragma once
#include <windows.h>

struct Settings {
    BYTE stayOnTop;
    BYTE rememberState;
    BYTE showToolBarButton;
    BYTE useTransparency;
    BYTE onlyOnLosingFocus;
    UINT opacity;
    BYTE showTransparencyToolbarIcon;
};

extern Settings settings;

void loadSettings();
void saveSettings();

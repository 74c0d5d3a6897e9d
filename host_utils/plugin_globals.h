// The plugin's globals that the utility layer reads; the plugin defines and fills them.
#pragma once
#include "host_utils/host_interface.h"

const int commandCount = 10;

extern HINSTANCE pluginModule;
extern FuncItem funcItems[commandCount];
extern HBITMAP pluginBitmap;

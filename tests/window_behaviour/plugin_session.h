// A fixture that starts the test host with the real Aloftly.dll on a settings file the test prepares.
#pragma once
#include "test_host.h"
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

// One key of the settings file: section, key, value.
struct IniValue {
    const wchar_t* section;
    const wchar_t* key;
    std::wstring value;
};

std::wstring settingsFilePath();
void writeSettingsFile(const std::vector<IniValue>& values);
std::wstring readSetting(const wchar_t* section, const wchar_t* key);

class PluginSession : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the host on a settings file holding exactly these values.
    void start(const std::vector<IniValue>& values = {});
    // Shuts down in the host's order and starts again with the file the plugin wrote.
    void restart();
    // Chooses a plugin entry from its menu, as a user would.
    void choose(int entry);
    bool entryChecked(int entry);
    bool windowTopmost();
    bool windowLayered();
    // The alpha of the layered main window, or -1 when it is not layered.
    int windowAlpha();

    HWND topmostKeeper = nullptr;
};

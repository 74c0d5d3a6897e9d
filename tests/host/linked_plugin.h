// A fixture for tests of the plugin's code linked into the test program: that copy gets the test
// host's windows through its own setInfo, and the real Aloftly.dll as its pluginModule (for the
// version resource and the display name).
#pragma once
#include "host_utils/host_exports.h"
#include "host_utils/plugin_globals.h"
#include "test_host.h"
#include <gtest/gtest.h>

class LinkedPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(hostCreateWindow());
        dll = LoadLibraryW(pluginPathBesideExe().c_str());
        ASSERT_NE(dll, nullptr);
        pluginModule = dll;
        setInfo({host.mainWindow, host.editorMain, host.editorSecond});
    }
    void TearDown() override
    {
        // Drops a capture that no box took, so that it cannot act on a later dialog.
        onNextDialog([](HWND) {});
        pluginModule = nullptr;
        setInfo({});
        FreeLibrary(dll);
        hostShutdown();
    }
    HMODULE dll = nullptr;
};

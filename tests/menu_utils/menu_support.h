// Shared pieces of the menu tests: the started host seen through the linked code, pixels and GDI counts.
#pragma once
#include "host_pixels.h"
#include "test_host.h"
#include <gtest/gtest.h>
#include <vector>

// Command ids the tests give their own entries of the plugin's submenu, clear of the host's.
const int testCommandBase = 23000;

// The host started with the real DLL; the linked code is told about the host's windows as setInfo
// does, and its command table points at ten items of the plugin's "Aloftly" submenu.
class HostMenus : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    static int commandIdOf(unsigned index) { return testCommandBase + (int)index; }
    // The item's state as the host's menu bar answers it (-1 when no item bears the id).
    static UINT stateOf(int commandId) { return GetMenuState(host.menuBar, commandId, MF_BYCOMMAND); }
    static bool isChecked(int commandId)
    {
        UINT state = stateOf(commandId);
        return state != (UINT)-1 && (state & MF_CHECKED);
    }
};

// The process's live GDI objects: GetGuiResources, or under Wine (where it answers 0) the live
// entries of the GDI handle table.
int gdiObjectCount();

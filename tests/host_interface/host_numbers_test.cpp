// Every number of the host's interface, pinned with the host's own published value: the plugin and
// the test host share the declarations, so a wrong number there would show nowhere else.
#include "test_host.h"
#include <gtest/gtest.h>

namespace {

TEST(HostNumbers, EachDeclaredValueIsTheHostsOwn)
{
    struct {
        const char* name;
        long long declared;
        long long host;
    } numbers[] = {
        {"NPPM_GETNBOPENFILES", NPPM_GETNBOPENFILES, 2031},
        {"NPPM_GETOPENFILENAMES", NPPM_GETOPENFILENAMES, 2032},
        {"NPPM_GETCURRENTDOCINDEX", NPPM_GETCURRENTDOCINDEX, 2047},
        {"NPPM_ACTIVATEDOC", NPPM_ACTIVATEDOC, 2052},
        {"NPPM_SAVECURRENTFILE", NPPM_SAVECURRENTFILE, 2062},
        {"NPPM_SAVEALLFILES", NPPM_SAVEALLFILES, 2063},
        {"NPPM_SETMENUITEMCHECK", NPPM_SETMENUITEMCHECK, 2064},
        {"NPPM_ADDTOOLBARICON", NPPM_ADDTOOLBARICON, 2065},
        {"NPPM_GETPLUGINSCONFIGDIR", NPPM_GETPLUGINSCONFIGDIR, 2070},
        {"NPPM_MENUCOMMAND", NPPM_MENUCOMMAND, 2072},
        {"NPPM_GETFULLPATHFROMBUFFERID", NPPM_GETFULLPATHFROMBUFFERID, 2082},
        {"NPPM_SAVEFILE", NPPM_SAVEFILE, 2118},
        {"NPPM_GETFULLCURRENTPATH", NPPM_GETFULLCURRENTPATH, 4025},
        {"NPPM_GETCURRENTDIRECTORY", NPPM_GETCURRENTDIRECTORY, 4026},
        {"NPPM_GETNAMEPART", NPPM_GETNAMEPART, 4028},
        {"NPPM_GETEXTPART", NPPM_GETEXTPART, 4029},
        {"NPPM_GETCURRENTWORD", NPPM_GETCURRENTWORD, 4030},
        {"NPPM_GETNPPDIRECTORY", NPPM_GETNPPDIRECTORY, 4031},
        {"SCI_GETLINE", SCI_GETLINE, 2153},
        {"SCI_GETMODIFY", SCI_GETMODIFY, 2159},
        {"SCI_LINELENGTH", SCI_LINELENGTH, 2350},
        {"NPPN_READY", NPPN_READY, 1001},
        {"NPPN_TBMODIFICATION", NPPN_TBMODIFICATION, 1002},
        {"IDM_VIEW_ALWAYSONTOP", IDM_VIEW_ALWAYSONTOP, 44034},
        // The selectors of NPPM_GETNBOPENFILES and the views of the document messages.
        {"ALL_OPEN_FILES", ALL_OPEN_FILES, 0},
        {"PRIMARY_VIEW", PRIMARY_VIEW, 1},
        {"SECOND_VIEW", SECOND_VIEW, 2},
        {"MAIN_VIEW", MAIN_VIEW, 0},
        {"SUB_VIEW", SUB_VIEW, 1},
        {"menuItemNameSize", menuItemNameSize, 64},
        // The test host's side: the first command id that it gives out to plugins.
        {"hostFirstPluginCommand", hostFirstPluginCommand, 22000},
    };
    for (const auto& number : numbers)
        EXPECT_EQ(number.declared, number.host) << number.name;
}

}  // namespace

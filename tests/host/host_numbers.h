// The host's message, notification and command numbers as the test host knows them, written from the
// host's published interface and not taken from the plugin's declarations: a wrong number on the
// plugin's side then meets a host that does not answer it, as the real host would not.
#pragma once
#include <windows.h>

namespace hostSide {
// Messages to the main window.
const UINT NPPM_GETNBOPENFILES = 2031;
const UINT NPPM_GETOPENFILENAMES = 2032;
const UINT NPPM_GETCURRENTDOCINDEX = 2047;
const UINT NPPM_ACTIVATEDOC = 2052;
const UINT NPPM_SAVECURRENTFILE = 2062;
const UINT NPPM_SAVEALLFILES = 2063;
const UINT NPPM_SETMENUITEMCHECK = 2064;
const UINT NPPM_ADDTOOLBARICON = 2065;
const UINT NPPM_GETPLUGINSCONFIGDIR = 2070;
const UINT NPPM_MENUCOMMAND = 2072;
const UINT NPPM_GETFULLPATHFROMBUFFERID = 2082;
const UINT NPPM_SAVEFILE = 2118;
const UINT NPPM_GETFULLCURRENTPATH = 4025;
const UINT NPPM_GETCURRENTDIRECTORY = 4026;
const UINT NPPM_GETNAMEPART = 4028;
const UINT NPPM_GETEXTPART = 4029;
const UINT NPPM_GETCURRENTWORD = 4030;
const UINT NPPM_GETNPPDIRECTORY = 4031;

// The selectors of NPPM_GETNBOPENFILES.
const int ALL_OPEN_FILES = 0;
const int PRIMARY_VIEW = 1;
const int SECOND_VIEW = 2;

// Messages to the editor windows.
const UINT SCI_GETLINE = 2153;
const UINT SCI_GETMODIFY = 2159;
const UINT SCI_LINELENGTH = 2350;

// Notifications to the plugin's beNotified.
const UINT NPPN_READY = 1001;
const UINT NPPN_TBMODIFICATION = 1002;

// The host's own command: always on top.
const int IDM_VIEW_ALWAYSONTOP = 44034;
}  // namespace hostSide

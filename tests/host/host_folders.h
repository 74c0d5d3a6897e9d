// The test host's answers to the folder and path queries, as each test sets them.
#pragma once
#include <windows.h>

// The folder that NPPM_GETPLUGINSCONFIGDIR copies out; null leaves the plugin's buffer untouched (the default).
void hostSetPluginsConfigDir(const wchar_t* folder);
// A fixed answer to one of the path queries (NPPM_GETFULLCURRENTPATH, NPPM_GETCURRENTDIRECTORY,
// NPPM_GETEXTPART, NPPM_GETNPPDIRECTORY); null takes it back, so the query is refused again.
void hostSetPathAnswer(UINT message, const wchar_t* text);
// Takes back every answer set above.
void hostClearFolderAnswers();

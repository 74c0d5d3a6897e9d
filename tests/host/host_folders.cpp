// The host's answers about its folders: the plugins' configuration folder and the path queries
// that a test gives a fixed answer. Unset queries fall through, so other handlers may answer them.
#include "test_host.h"
#include "host_folders.h"
#include <map>
#include <string>

static bool configDirSet = false;
static std::wstring configDir;
static std::map<UINT, std::wstring> pathAnswers;

void hostSetPluginsConfigDir(const wchar_t* folder)
{
    configDirSet = folder != nullptr;
    configDir = folder ? folder : L"";
}

void hostSetPathAnswer(UINT message, const wchar_t* text)
{
    if (text)
        pathAnswers[message] = text;
    else
        pathAnswers.erase(message);
}

void hostClearFolderAnswers()
{
    hostSetPluginsConfigDir(nullptr);
    pathAnswers.clear();
}

// Copies the text as the host does: only when it fits the capacity, terminator included.
static LRESULT copyAnswer(const std::wstring& text, WPARAM capacity, LPARAM buffer)
{
    if (!buffer || text.size() + 1 > capacity)
        return FALSE;
    memcpy((wchar_t*)buffer, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    return TRUE;
}

bool handleFolderMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == hostSide::NPPM_GETPLUGINSCONFIGDIR) {
        // A host that does not answer leaves the buffer as it was.
        *result = configDirSet ? copyAnswer(configDir, wParam, lParam) : FALSE;
        return true;
    }
    auto answer = pathAnswers.find(message);
    if (answer == pathAnswers.end())
        return false;
    *result = copyAnswer(answer->second, wParam, lParam);
    return true;
}

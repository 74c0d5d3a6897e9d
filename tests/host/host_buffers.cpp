// The host's answers about its document buffers by buffer id.
#include "host_buffers.h"
#include "test_host.h"
#include <map>
#include <string>

static std::map<UINT_PTR, std::wstring> bufferPaths;

void hostSetBufferPath(UINT_PTR bufferId, const wchar_t* path)
{
    bufferPaths[bufferId] = path;
}

void hostClearBufferPaths()
{
    bufferPaths.clear();
}

// As the real host: the path's length on success, copied whole when lParam holds a buffer
// (the message carries no capacity; callers pass MAX_PATH characters, so longer paths are cut
// there); -1 and nothing written for an id it does not know.
bool handleBufferMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != hostSide::NPPM_GETFULLPATHFROMBUFFERID)
        return false;
    auto found = bufferPaths.find((UINT_PTR)wParam);
    if (found == bufferPaths.end()) {
        *result = -1;
        return true;
    }
    const std::wstring& path = found->second;
    if (lParam)
        lstrcpynW((wchar_t*)lParam, path.c_str(), MAX_PATH);
    *result = (LRESULT)path.size();
    return true;
}

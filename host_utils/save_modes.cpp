#include "host_utils/save_modes.h"
#include "host_utils/host_exports.h"
#include "host_utils/host_paths.h"
#include <new>
#include <wchar.h>

static LRESULT sendToHost(UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageW(hostData._nppHandle, message, wParam, lParam);
}

BOOL hasPath(const wchar_t* name)
{
    if (!name)
        return 0;
    return wcschr(name, L':') || wcschr(name, L'\\') ? 1 : 0;
}

LRESULT isCurrentDocumentModified()
{
    return SendMessageW(getScintillaHandle(getFocusedView()), SCI_GETMODIFY, 0, 0);
}

// A document without a path has never been saved; saving it would make the host ask the user for a name.
static void saveCurrentIfItHasPath()
{
    if (hasPath(getFullCurrentPath()))
        sendToHost(NPPM_SAVECURRENTFILE, 0, 0);
}

// Modes 0, 1 and 3 and the refusal of unknown modes, which both routines share.
// Returns false for mode 2, which each routine does its own way.
static bool saveInSharedMode(int mode)
{
    switch ((unsigned)mode) {
    case saveModeCurrentFile:
        sendToHost(NPPM_SAVECURRENTFILE, 0, 0);
        return true;
    case saveModeAllFiles:
        sendToHost(NPPM_SAVEALLFILES, 0, 0);
        return true;
    case saveModeFilesWithPath:
        return false;
    case saveModeCurrentWithPath:
        saveCurrentIfItHasPath();
        return true;
    default:
        MessageBoxW(hostData._nppHandle, L"Unknown save mode!", L"ERROR", MB_ICONERROR);
        return true;
    }
}

void saveFiles(int mode)
{
    if (saveInSharedMode(mode))
        return;

    int focusedView = getFocusedView();
    for (int view = MAIN_VIEW; view <= SUB_VIEW; view++) {
        int count = (int)sendToHost(NPPM_GETNBOPENFILES, 0, view == MAIN_VIEW ? PRIMARY_VIEW : SECOND_VIEW);
        int current = (int)sendToHost(NPPM_GETCURRENTDOCINDEX, 0, view);
        // An empty view, or one without a current document, has nothing to walk or restore.
        if (count <= 0 || current < 0)
            continue;
        for (int i = 0; i < count; i++) {
            sendToHost(NPPM_ACTIVATEDOC, view, i);
            saveCurrentIfItHasPath();
        }
        sendToHost(NPPM_ACTIVATEDOC, view, current);
    }
    // Activating moves the host's focus between views; give it back to the view that had it.
    int current = (int)sendToHost(NPPM_GETCURRENTDOCINDEX, 0, focusedView);
    sendToHost(NPPM_ACTIVATEDOC, focusedView, current);
}

void saveFilesByName(int mode)
{
    if (saveInSharedMode(mode))
        return;

    int count = (int)sendToHost(NPPM_GETNBOPENFILES, 0, ALL_OPEN_FILES);
    if (count < 0)
        count = 0;
    // The host fills an array of pointers to MAX_PATH buffers. The buffers start empty, so one that the
    // host leaves alone reads as a name without a path; without the memory nothing can be asked.
    wchar_t** names = new (std::nothrow) wchar_t*[count];
    wchar_t (*buffers)[MAX_PATH] = count > 0 ? new (std::nothrow) wchar_t[count][MAX_PATH]() : nullptr;
    if (!names || (count > 0 && !buffers)) {
        delete[] names;
        delete[] buffers;
        return;
    }
    for (int i = 0; i < count; i++)
        names[i] = buffers[i];

    sendToHost(NPPM_GETOPENFILENAMES, (WPARAM)names, count);
    for (int i = 0; i < count; i++) {
        buffers[i][MAX_PATH - 1] = 0;
        if (hasPath(buffers[i]))
            sendToHost(NPPM_SAVEFILE, 0, (LPARAM)buffers[i]);
    }
    delete[] buffers;
    delete[] names;
}

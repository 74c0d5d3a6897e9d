// The host's answers about its folders: the plugins' configuration folder.
#include "test_host.h"

bool handleFolderMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* /*result*/)
{
    return false;
}

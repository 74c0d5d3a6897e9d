// The host's answers about its document buffers by buffer id.
#include "test_host.h"

bool handleBufferMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* /*result*/)
{
    return false;
}

// The host's open documents and its text queries about the current document.
#include "test_host.h"

bool handleDocumentMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* /*result*/)
{
    return false;
}

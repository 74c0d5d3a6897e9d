#include "host_utils/shell_utils.h"
#include "host_utils/host_exports.h"
#include <shlobj.h>
#include <urlmon.h>
#include <new>
#include <stdio.h>
#include <wchar.h>

static wchar_t resourceString[resourceStringSize];
static wchar_t chosenFolder[MAX_PATH];
// COM is initialised on the first folder dialog and left so for the life of the process.
static LONG comInitPending = 1;

// Hears a download's HTTP status, which URLDownloadToFileW does not look at: for an error status it writes
// the server's error page as the file and reports success.
class DownloadStatus final : public IBindStatusCallback, public IHttpNegotiate {
public:
    DWORD httpStatus = 0;   // of the last response; 0 when none came, as for a URL that is not HTTP

    STDMETHODIMP QueryInterface(REFIID id, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IBindStatusCallback))
            *object = static_cast<IBindStatusCallback*>(this);
        else if (IsEqualIID(id, IID_IHttpNegotiate))
            *object = static_cast<IHttpNegotiate*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&references); }
    STDMETHODIMP_(ULONG) Release() override
    {
        LONG left = InterlockedDecrement(&references);
        if (left == 0)
            delete this;
        return left;
    }

    // The download itself goes on as without a callback.
    STDMETHODIMP OnStartBinding(DWORD, IBinding*) override { return S_OK; }
    STDMETHODIMP GetPriority(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP OnLowResource(DWORD) override { return S_OK; }
    STDMETHODIMP OnProgress(ULONG, ULONG, ULONG, LPCWSTR) override { return S_OK; }
    STDMETHODIMP OnStopBinding(HRESULT, LPCWSTR) override { return S_OK; }
    STDMETHODIMP GetBindInfo(DWORD*, BINDINFO*) override { return S_OK; }
    STDMETHODIMP OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return S_OK; }
    STDMETHODIMP OnObjectAvailable(REFIID, IUnknown*) override { return S_OK; }

    STDMETHODIMP BeginningTransaction(LPCWSTR, LPCWSTR, DWORD, LPWSTR* additionalHeaders) override
    {
        if (additionalHeaders)
            *additionalHeaders = nullptr;
        return S_OK;
    }
    STDMETHODIMP OnResponse(DWORD status, LPCWSTR, LPCWSTR, LPWSTR* additionalHeaders) override
    {
        httpStatus = status;
        if (additionalHeaders)
            *additionalHeaders = nullptr;
        return S_OK;
    }

private:
    LONG references = 1;
};

BOOL downloadUrlToFile(const wchar_t* url, const wchar_t* path)
{
    DownloadStatus* status = new (std::nothrow) DownloadStatus;
    if (!status)
        return FALSE;
    HRESULT result = URLDownloadToFileW(nullptr, url, path, 0, status);
    DWORD httpStatus = status->httpStatus;
    status->Release();
    if (result != S_OK)
        return FALSE;
    // The error page that an error status brought is not the file asked for: it does not stay as if it were.
    if (httpStatus >= 400) {
        DeleteFileW(path);
        return FALSE;
    }
    // Nor is it a download when no file came of it (Wine reports success for a folder that does not exist).
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

const wchar_t* loadResourceString(HINSTANCE instance, int id)
{
    if (LoadStringW(instance, id, resourceString, resourceStringSize) == 0)
        resourceString[0] = 0;
    return resourceString;
}

int CALLBACK browseFolderCallback(HWND window, UINT message, LPARAM, LPARAM data)
{
    if (message == BFFM_INITIALIZED)
        SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
    // Keeps the dialog open when the typed name is not a folder.
    return message == BFFM_VALIDATEFAILEDW ? 1 : 0;
}

const wchar_t* browseForFolder(HWND owner, const wchar_t* initialPath)
{
    chosenFolder[0] = 0;
    if (comInitPending) {
        CoInitialize(nullptr);
        comInitPending = 0;
    }
    BROWSEINFOW info = {};
    info.hwndOwner = owner;
    info.lpszTitle = L"Select folder";
    info.ulFlags = BIF_EDITBOX | BIF_VALIDATE | BIF_NEWDIALOGSTYLE;
    info.lpfn = browseFolderCallback;
    info.lParam = (LPARAM)initialPath;
    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
    if (item) {
        // A chosen item without a file-system path leaves the buffer empty.
        if (!SHGetPathFromIDListW(item, chosenFolder))
            chosenFolder[0] = 0;
        CoTaskMemFree(item);
    }
    return chosenFolder;
}

static const struct {
    INT_PTR code;
    const wchar_t* text;
} shellErrorTexts[] = {
    {0, L"The operating system is out of memory or resources."},
    {SE_ERR_FNF, L"The specified file was not found."},
    {SE_ERR_PNF, L"The specified path was not found."},
    {SE_ERR_ACCESSDENIED, L"The operating system denied access to the specified file."},
    {SE_ERR_OOM, L"There was not enough memory to complete the operation."},
    {ERROR_BAD_FORMAT, L"The .exe file is invalid (non-Win32\u00CE\u00A0.exe or error in .exe image)."},
    {SE_ERR_SHARE, L"A sharing violation occurred."},
    {SE_ERR_ASSOCINCOMPLETE, L"The file name association is incomplete or invalid."},
    {SE_ERR_DDETIMEOUT, L"The DDE transaction could not be completed because the request timed out."},
    {SE_ERR_DDEFAIL, L"The DDE transaction failed."},
    {SE_ERR_DDEBUSY,
     L"The DDE transaction could not be completed because other DDE transactions were being processed."},
    {SE_ERR_NOASSOC, L"There is no application associated with the given file name extension. This error will also "
                     L"be returned if you attempt to print a file that is not printable."},
    {SE_ERR_DLLNOTFOUND, L"The specified dynamic-link library was not found."},
};

INT_PTR reportShellExecuteError(INT_PTR resultCode)
{
    // Compared unsigned, so that a negative result passes through like a success.
    if ((unsigned long long)resultCode > 32)
        return resultCode;
    wchar_t unknown[256];
    const wchar_t* text = nullptr;
    for (const auto& known : shellErrorTexts)
        if (known.code == resultCode)
            text = known.text;
    if (!text) {
        swprintf(unknown, 256, L"Unknown error: ShellExecuted returned %lld.", (long long)resultCode);
        text = unknown;
    }
    return MessageBoxW(hostData._nppHandle, text, getName(), MB_ICONERROR);
}

static const wchar_t weekdayNames[7][4] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
static const wchar_t monthNames[12][4] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                          L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

BOOL formatLogTime(__time64_t when, wchar_t* text)
{
    text[0] = 0;
    struct tm* local = _localtime64(&when);
    if (!local || local->tm_wday < 0 || local->tm_wday > 6 || local->tm_mon < 0 || local->tm_mon > 11)
        return FALSE;
    // The C library's asctime form, written here so that it does not depend on the runtime's own.
    swprintf(text, logTimeTextSize, L"%ls %ls %2d %02d:%02d:%02d %d\n", weekdayNames[local->tm_wday],
             monthNames[local->tm_mon], local->tm_mday, local->tm_hour, local->tm_min, local->tm_sec,
             local->tm_year + 1900);
    return TRUE;
}

// Narrows as the C library's default locale does for U+0000 to U+00FF; anything beyond becomes '?'.
static void writeNarrow(FILE* file, const wchar_t* text)
{
    for (; *text; text++)
        fputc(*text <= 0xFF ? (char)*text : '?', file);
}

BOOL appendLogLine(const wchar_t* path, const wchar_t* text)
{
    // A 64-bit clock, so that entries after January 2038 carry their real date.
    return appendLogLineAt(path, text, _time64(nullptr));
}

BOOL appendLogLineAt(const wchar_t* path, const wchar_t* text, __time64_t when)
{
    FILE* file = _wfopen(path, L"a+");
    if (!file)
        return FALSE;
    // Without a local time the entry keeps its two lines, the first one empty.
    wchar_t timeText[logTimeTextSize];
    if (!formatLogTime(when, timeText))
        lstrcpyW(timeText, L"\n");
    writeNarrow(file, timeText);
    fputc('\t', file);
    writeNarrow(file, text);
    fputc('\n', file);
    return fclose(file) == 0;
}

BOOL isDlgButtonChecked(HWND dialog, int id)
{
    // The indeterminate state of a three-state box reads as not checked.
    return (SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) & BST_CHECKED) ? TRUE : FALSE;
}

LRESULT setDlgButtonCheck(HWND dialog, int id, int check)
{
    return SendDlgItemMessageW(dialog, id, BM_SETCHECK, check ? BST_CHECKED : BST_UNCHECKED, 0);
}

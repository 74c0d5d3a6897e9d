// The host's open documents and its text queries about the current document.
#include "test_host.h"
#include "host_documents.h"

// Answers the host's document messages from an in-memory model that a test fills in through the
// reference from hostUseDocuments. While the model is in use, handleDocumentMessage routes each
// query to a helper that reads the two views, the current indexes and the test's overrides.
// Requests to activate or save are appended to the events list in order, so a test can check what
// was asked and when. No file is touched: a save merely leaves its record and a result.
HostDocuments hostDocuments;
static bool documentsInUse = false;

// The host's query for the current file name without folder (4027), which the plugin does not use.
static const UINT hostGetFileName = 4027;

HostDocuments& hostUseDocuments()
{
    // A whole new model replaces the old one, so names, overrides and events of an earlier test
    // cannot leak into this one.
    hostDocuments = HostDocuments();
    hostDocuments.nppDirectory = folderOfExe();
    documentsInUse = true;
    return hostDocuments;
}

void hostStopUsingDocuments()
{
    documentsInUse = false;
    hostDocuments = HostDocuments();
}

// Guards the indexing of views and current. A test may set a negative current index, and an empty
// view has no valid index at all, not even 0.
static bool validDocument(int view, int index)
{
    return view >= 0 && view <= 1 && index >= 0 && index < (int)hostDocuments.views[view].size();
}

std::wstring hostActiveDocument()
{
    int view = hostDocuments.activeView;
    if (!validDocument(view, hostDocuments.current[view]))
        return L"";
    return hostDocuments.views[view][hostDocuments.current[view]];
}

static std::wstring folderPart(const std::wstring& name)
{
    // For "C:\\work\\a.txt" the result is "C:\\work", without the trailing backslash; a name that
    // was never saved, such as "new 1", has no folder and gives the empty text.
    size_t slash = name.find_last_of(L'\\');
    return slash == std::wstring::npos ? L"" : name.substr(0, slash);
}

static std::wstring filePart(const std::wstring& name)
{
    size_t slash = name.find_last_of(L'\\');
    return slash == std::wstring::npos ? name : name.substr(slash + 1);
}

static std::wstring extensionPart(const std::wstring& name)
{
    // The folder is cut off first so that a dot in it does not count: "C:\\v1.2\\readme" has no
    // extension. The dot belongs to the result, as in ".txt".
    std::wstring file = filePart(name);
    size_t dot = file.find_last_of(L'.');
    return dot == std::wstring::npos ? L"" : file.substr(dot);
}

static std::wstring namePart(const std::wstring& name)
{
    std::wstring file = filePart(name);
    // Only the last extension is dropped: "a.tar.gz" has the extension ".gz", so 9 - 3...
    // characters remain as "a.tar".
    return file.substr(0, file.size() - extensionPart(name).size());
}

// The real host answers the text queries only when the text fits the capacity, terminator included.
static LRESULT answerText(UINT message, WPARAM capacity, LPARAM buffer)
{
    // Refusal is tested before the fixed answers, so a query listed in both is refused and the
    // buffer stays as it was.
    if (hostDocuments.refusedQueries.count(message) || !buffer)
        return FALSE;
    std::wstring text;
    auto fixed = hostDocuments.fixedAnswers.find(message);
    if (fixed != hostDocuments.fixedAnswers.end()) {
        text = fixed->second;
    } else {
        // Without a valid current document this is the empty text, and the path queries then
        // succeed with an empty answer instead of failing.
        std::wstring document = hostActiveDocument();
        switch (message) {
        case hostSide::NPPM_GETFULLCURRENTPATH: text = document; break;
        case hostSide::NPPM_GETCURRENTDIRECTORY: text = folderPart(document); break;
        case hostGetFileName: text = filePart(document); break;
        case hostSide::NPPM_GETNAMEPART: text = namePart(document); break;
        case hostSide::NPPM_GETEXTPART: text = extensionPart(document); break;
        case hostSide::NPPM_GETCURRENTWORD: text = hostDocuments.currentWord; break;
        case hostSide::NPPM_GETNPPDIRECTORY: text = hostDocuments.nppDirectory; break;
        }
    }
    // The text "abc" needs a capacity of 4: with 3 the query fails and nothing is written.
    if (text.size() + 1 > capacity)
        return FALSE;
    memcpy((wchar_t*)buffer, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    return TRUE;
}

static LRESULT openCount(int selector)
{
    // An override wins over the real count, so a test can make the count disagree with the names
    // that copyOpenNames delivers.
    auto fixed = hostDocuments.countAnswers.find(selector);
    if (fixed != hostDocuments.countAnswers.end())
        return fixed->second;
    size_t mainCount = hostDocuments.views[0].size();
    size_t secondCount = hostDocuments.views[1].size();
    switch (selector) {
    case hostSide::ALL_OPEN_FILES: return (LRESULT)(mainCount + secondCount);
    case hostSide::PRIMARY_VIEW: return (LRESULT)mainCount;
    case hostSide::SECOND_VIEW: return (LRESULT)secondCount;
    }
    return 0;
}

// Writes the names of both views, main view first, into at most count buffers of MAX_PATH characters.
static LRESULT copyOpenNames(wchar_t** names, int count)
{
    int written = 0;
    for (const std::vector<std::wstring>& view : hostDocuments.views)
        for (const std::wstring& name : view) {
            // The limit is checked before each write, so with count 2 and three open names the
            // third is left out and 2 is returned. A null array yields 0.
            if (written >= count || !names)
                return written;
            lstrcpynW(names[written++], name.c_str(), MAX_PATH);
        }
    return written;
}

static LRESULT activateDocument(int view, int index)
{
    // Recorded before the check, so a test also sees requests for a document that does not exist.
    hostDocuments.events.push_back(L"activate " + std::to_wstring(view) + L" " + std::to_wstring(index));
    if (!validDocument(view, index))
        return FALSE;
    hostDocuments.activeView = view;
    hostDocuments.current[view] = index;
    // The real host moves the keyboard focus to the view it activates a document in.
    SetFocus(view == 1 ? host.editorSecond : host.editorMain);
    return TRUE;
}

static LRESULT saveByName(const wchar_t* name)
{
    // A null name is recorded as empty text. The comparison below is exact, including upper and
    // lower case, and covers both views.
    std::wstring text = name ? name : L"";
    hostDocuments.events.push_back(L"save file " + text);
    for (const std::vector<std::wstring>& view : hostDocuments.views)
        for (const std::wstring& open : view)
            if (open == text)
                return TRUE;
    return FALSE;
}

bool handleDocumentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Returning false passes the message on, which lets handleFolderMessage answer the path
    // queries both handlers know.
    if (!documentsInUse)
        return false;
    switch (message) {
    case hostSide::NPPM_GETNBOPENFILES:
        *result = openCount((int)lParam);
        return true;
    case hostSide::NPPM_GETOPENFILENAMES:
        *result = copyOpenNames((wchar_t**)wParam, (int)lParam);
        return true;
    // Here lParam is the view, and the index is handed back unchecked, so a negative value set by
    // a test reaches the plugin as it is.
    case hostSide::NPPM_GETCURRENTDOCINDEX:
        *result = lParam == 0 || lParam == 1 ? hostDocuments.current[lParam] : -1;
        return true;
    case hostSide::NPPM_ACTIVATEDOC:
        *result = activateDocument((int)wParam, (int)lParam);
        return true;
    case hostSide::NPPM_SAVECURRENTFILE:
        hostDocuments.events.push_back(L"save current " + hostActiveDocument());
        *result = TRUE;
        return true;
    case hostSide::NPPM_SAVEALLFILES:
        hostDocuments.events.push_back(L"save all");
        *result = TRUE;
        return true;
    case hostSide::NPPM_SAVEFILE:
        *result = saveByName((const wchar_t*)lParam);
        return true;
    case hostSide::NPPM_GETFULLCURRENTPATH:
    case hostSide::NPPM_GETCURRENTDIRECTORY:
    case hostGetFileName:
    case hostSide::NPPM_GETNAMEPART:
    case hostSide::NPPM_GETEXTPART:
    case hostSide::NPPM_GETCURRENTWORD:
    case hostSide::NPPM_GETNPPDIRECTORY:
        *result = answerText(message, wParam, lParam);
        return true;
    }
    return false;
}

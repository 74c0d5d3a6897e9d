// The opacity dialog, driven as a user would: typing, OK, Enter, Cancel, Esc and the close box.
#include "plugin_session.h"
#include <string>
#include <vector>

namespace {

// Opens the opacity dialog through menu entry 6, works on it while it is modal, and then checks
// the stored percentage and the main window's alpha. A separate test reads the dialog's template
// from the DLL's resources, field by field. runDialog returns only after the dialog has closed, so
// its callers see the finished effect. The dialog also serves as the probe, because storedOpacity
// opens it once more and cancels. A percentage p becomes the alpha p * 255 / 100.
enum class Close { ok, enter, cancel, escape, closeBox };

// Filled while the dialog is open, as its controls are gone afterwards. shown stays false if no
// dialog came up.
struct DialogSeen {
    bool shown = false;
    std::wstring caption;
    std::wstring shownValue;
    std::wstring percentSign;
    HWND owner = nullptr;
};

class OpacityDialog : public PluginSession {
protected:
    // Opens the dialog from its entry; the action runs on the open dialog, then it is closed.
    DialogSeen runDialog(const std::wstring* replaceText, Close close, const wchar_t* typed = nullptr)
    {
        DialogSeen seen;
        // Capturing by reference works because the dialog opens and closes within the choose call
        // below, while these locals still exist.
        onNextDialog([&](HWND dialog) {
            seen.shown = true;
            seen.caption = windowText(dialog);
            seen.owner = GetWindow(dialog, GW_OWNER);
            HWND edit = GetDlgItem(dialog, 301);
            // Read before the text is replaced, so it is the value the dialog came up with.
            seen.shownValue = windowText(edit);
            HWND child = nullptr;
            // Walks through all static controls and joins their texts, so a second label would
            // show up as extra characters.
            while ((child = FindWindowExW(dialog, child, L"Static", nullptr)))
                seen.percentSign += windowText(child);
            // Setting the text directly goes past the digits-only style of the edit control, which
            // is how "abc" and "-30" get in. Typed characters go through that filter.
            if (replaceText)
                SetWindowTextW(edit, replaceText->c_str());
            if (typed) {
                // With everything selected, the first accepted character replaces the stored value
                // instead of adding to it.
                SendMessageW(edit, EM_SETSEL, 0, -1);
                for (const wchar_t* c = typed; *c; c++)
                    SendMessageW(edit, WM_CHAR, *c, 0);
            }
            // The closing message is posted, so it is handled in the dialog's own loop after this
            // action has returned. For Enter and Esc this is essential: the loop turns queued key
            // messages into OK and Cancel, while a sent one would go straight to the edit control.
            switch (close) {
            case Close::ok:
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDOK));
                break;
            case Close::enter:
                PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
                break;
            case Close::cancel:
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                             (LPARAM)GetDlgItem(dialog, IDCANCEL));
                break;
            case Close::escape:
                PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
                break;
            case Close::closeBox:
                PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
                break;
            }
        });
        choose(6);
        return seen;
    }

    std::wstring storedOpacity()
    {
        // Cancel stores nothing, so looking at the value does not change it.
        return runDialog(nullptr, Close::cancel).shownValue;
    }
};

TEST_F(OpacityDialog, ShowsTheStoredValue)
{
    start();
    DialogSeen seen = runDialog(nullptr, Close::cancel);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, L"Aloftly Opacity");
    EXPECT_EQ(seen.shownValue, L"80");
    EXPECT_EQ(seen.percentSign, L"%");
    EXPECT_EQ(seen.owner, host.mainWindow);
}

TEST_F(OpacityDialog, EnteredNumbersAreClamped)
{
    // The 18-character entry shows the cut: its first 15 characters are zeros, giving 0 and so 20,
    // while the whole text would be 123 and give 100. The 15-character one just fits and keeps its
    // 55. Empty text and text that is no number end at the lower limit.
    struct {
        std::wstring entered;
        const wchar_t* stored;
    } cases[] = {
        {L"100", L"100"}, {L"20", L"20"},   {L"19", L"20"},          {L"0", L"20"},
        {L"", L"20"},     {L"101", L"100"}, {L"12345678901", L"100"}, {L"55", L"55"},
        {L"000000000000000123", L"20"},     // only the first 15 characters are read
        {L"000000000000055", L"55"},        {L"abc", L"20"},          {L"-30", L"20"},
        {L"99999999999999999", L"100"},
    };
    start();
    for (auto& c : cases) {
        runDialog(&c.entered, Close::ok);
        EXPECT_EQ(storedOpacity(), c.stored) << narrow(c.entered);
    }
}

TEST_F(OpacityDialog, TypingAcceptsOnlyDigits)
{
    start();
    // The x is refused and the digits on both sides of it remain, giving 45.
    runDialog(nullptr, Close::ok, L"4x5");
    EXPECT_EQ(storedOpacity(), L"45");
}

TEST_F(OpacityDialog, EnterAppliesAndCancelEscapeAndCloseBoxDoNot)
{
    start({{L"Transparency", L"Use", L"1"}});
    ASSERT_EQ(windowAlpha(), 204);
    std::wstring sixty = L"60";
    runDialog(&sixty, Close::enter);
    EXPECT_EQ(storedOpacity(), L"60");
    // 60 * 255 / 100 = 153.
    EXPECT_EQ(windowAlpha(), 153);

    std::wstring thirty = L"30";
    for (Close close : {Close::cancel, Close::escape, Close::closeBox}) {
        // Mark the window: a call of the translucency rule would overwrite the mark.
        SetLayeredWindowAttributes(host.mainWindow, 0, 33, LWA_ALPHA);
        DialogSeen seen = runDialog(&thirty, close);
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(storedOpacity(), L"60");
        // 33 can only be the mark: applying the cancelled 30 would give 76, and applying the
        // stored 60 again would give 153.
        EXPECT_EQ(windowAlpha(), 33);
    }
}

TEST_F(OpacityDialog, OkWhileTranslucencyIsOffStoresAndStaysOpaque)
{
    start();
    std::wstring forty = L"40";
    runDialog(&forty, Close::ok);
    EXPECT_FALSE(windowLayered());
    EXPECT_EQ(storedOpacity(), L"40");
    // Turning translucency on uses the value stored while it was off: 40 * 255 / 100 = 102.
    choose(4);
    EXPECT_EQ(windowAlpha(), 102);
    hostShutdown();
    EXPECT_EQ(readSetting(L"Transparency", L"Opacity"), L"40");
}

TEST_F(OpacityDialog, OkWithOnlyWhenLosingFocusKeepsTheWindowOpaqueUntilDeactivated)
{
    start({{L"Transparency", L"Use", L"1"}, {L"Transparency", L"OnlyOnLoosingFocus", L"1"}});
    std::wstring forty = L"40";
    runDialog(&forty, Close::ok);
    EXPECT_FALSE(windowLayered());
    // Stands for the user switching to another program, the moment at which this option lets the
    // window become translucent.
    SendMessageW(host.mainWindow, WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(windowAlpha(), 102);
}

TEST_F(OpacityDialog, OutOfRangeValuesFromTheFileShowUnchanged)
{
    struct {
        const wchar_t* inFile;
        const wchar_t* shown;
        // Limits are applied on OK, not on loading. The -1 is shown as an unsigned number,
        // 4294967295, so OK takes it to the upper limit and not to the lower one.
        const wchar_t* afterOk;
    } cases[] = {{L"5", L"5", L"20"}, {L"-1", L"4294967295", L"100"}, {L"150", L"150", L"100"}};
    for (auto& c : cases) {
        start({{L"Transparency", L"Opacity", c.inFile}});
        DialogSeen seen = runDialog(nullptr, Close::ok);
        EXPECT_EQ(seen.shownValue, c.shown);
        EXPECT_EQ(storedOpacity(), c.afterOk);
        hostShutdown();
    }
}

// Reads a dialog template as the dialog manager does: words, double words, texts or ordinals, and
// the double-word alignment of each item.
class TemplateReader {
public:
    TemplateReader(const BYTE* data, DWORD size) : start(data), at(data), end(data + size) {}
    // Once set, the flag stays set, so a single check after the last read covers all of them.
    bool overrun() const { return broken; }
    WORD word()
    {
        // Stays 0 when the data has run out, since take then copies nothing.
        WORD value = 0;
        take(&value, sizeof(value));
        return value;
    }
    DWORD dword()
    {
        DWORD value = 0;
        take(&value, sizeof(value));
        return value;
    }
    short coordinate() { return (short)word(); }
    // A text, or an ordinal written as "#number"; the empty text for none.
    std::wstring textOrOrdinal()
    {
        // A first word of 0 means no text, and 0xFFFF means that an ordinal follows: 0xFFFF,
        // 0x0081 gives "#129". Anything else is already the first character.
        WORD first = word();
        if (first == 0xFFFF)
            return L"#" + std::to_wstring(word());
        std::wstring text;
        for (WORD c = first; c && !broken; c = word())
            text += (wchar_t)c;
        return text;
    }
    void alignToDword()
    {
        // Alignment counts from the start of the template, not from the memory address. At offset
        // 66 it skips two bytes, to 68.
        while ((at - start) % 4 && at < end)
            at++;
    }

private:
    void take(void* out, size_t size)
    {
        // Checked before copying. A read that does not fit leaves both the output and the position
        // as they were.
        if (at + size > end) {
            broken = true;
            return;
        }
        memcpy(out, at, size);
        at += size;
    }
    const BYTE* start;
    const BYTE* at;
    const BYTE* end;
    bool broken = false;
};

struct DialogItem {
    DWORD style;
    DWORD extendedStyle;
    short x, y, width, height;
    // A WORD, so the id -1 of a resource script appears as 0xFFFF.
    WORD id;
    std::wstring windowClass;
    std::wstring text;
    WORD creationDataSize;
};

// Lets one assertion compare a whole item, and PrintTo below then shows every field of both sides
// when they differ.
bool operator==(const DialogItem& a, const DialogItem& b)
{
    return a.style == b.style && a.extendedStyle == b.extendedStyle && a.x == b.x && a.y == b.y &&
           a.width == b.width && a.height == b.height && a.id == b.id && a.windowClass == b.windowClass &&
           a.text == b.text && a.creationDataSize == b.creationDataSize;
}

void PrintTo(const DialogItem& item, std::ostream* out)
{
    char styles[64];
    snprintf(styles, sizeof(styles), "style 0x%08lX, extended 0x%08lX", (unsigned long)item.style,
             (unsigned long)item.extendedStyle);
    *out << styles << ", at " << item.x << "," << item.y << " size " << item.width << "x" << item.height << ", id "
         << item.id << ", class " << narrow(item.windowClass) << ", text \"" << narrow(item.text)
         << "\", creation data " << item.creationDataSize;
}

// The DLL loaded for its resources, freed on every way out of the test: a DLL left loaded would
// carry its state into the tests that follow.
struct DllForResources {
    HMODULE module = LoadLibraryW(pluginPathBesideExe().c_str());
    ~DllForResources()
    {
        if (module)
            FreeLibrary(module);
    }
};

TEST(OpacityDialogTemplate, TheDllHoldsDialog300AsTheResourceScriptGivesIt)
{
    DllForResources loaded;
    HMODULE dll = loaded.module;
    ASSERT_NE(dll, nullptr);
    // The language is asked for explicitly, so the same dialog in another language does not count.
    HRSRC found = FindResourceExW(dll, RT_DIALOG, MAKEINTRESOURCEW(300), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ASSERT_NE(found, nullptr) << "no dialog 300 in English (United States)";
    DWORD size = SizeofResource(dll, found);
    // The bytes belong to the loaded DLL and need no freeing, but they are valid only while loaded
    // keeps it in memory.
    auto data = (const BYTE*)LockResource(LoadResource(dll, found));
    ASSERT_NE(data, nullptr);
    TemplateReader reader(data, size);

    // The classic template, not the extended one (which begins with version 1 and 0xFFFF).
    DWORD style = reader.dword();
    // Read as one double word, the version 1 lands in the low half and 0xFFFF in the high half.
    ASSERT_NE(style, 0xFFFF0001u) << "an extended dialog template";
    EXPECT_EQ(style, (DWORD)(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_MODALFRAME | DS_SETFONT));
    EXPECT_EQ(reader.dword(), 0u) << "extended style";
    WORD itemCount = reader.word();
    EXPECT_EQ(itemCount, 4);
    short frame[4];
    for (short& value : frame)
        value = reader.coordinate();
    EXPECT_EQ(std::vector<short>(frame, frame + 4), (std::vector<short>{0, 0, 100, 45}));
    EXPECT_EQ(reader.textOrOrdinal(), L"") << "menu";
    EXPECT_EQ(reader.textOrOrdinal(), L"") << "window class";
    EXPECT_EQ(reader.textOrOrdinal(), L"Aloftly Opacity");
    // The font size and name are in the template only because its style has DS_SETFONT. Without
    // that flag the items would begin here.
    EXPECT_EQ(reader.word(), 8) << "font size in points";
    EXPECT_EQ(reader.textOrOrdinal(), L"MS Sans Serif");

    // Ordinals of the system classes: 0x80 button, 0x81 edit, 0x82 static.
    const DialogItem expected[] = {
        {WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL | ES_RIGHT, 0, 10, 10, 20, 12,
         301, L"#129", L"", 0},
        {WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, 0, 32, 11, 8, 12, 0xFFFF, L"#130", L"%", 0},
        {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 45, 7, 45, 12, IDOK, L"#128", L"OK", 0},
        {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 45, 24, 45, 12, IDCANCEL, L"#128", L"Cancel", 0},
    };
    // The second limit keeps the index inside expected when the template holds more than four
    // items.
    for (int i = 0; i < itemCount && i < 4; i++) {
        // Each item begins on a double-word boundary, while the texts before it can end between
        // two.
        reader.alignToDword();
        DialogItem item;
        item.style = reader.dword();
        item.extendedStyle = reader.dword();
        item.x = reader.coordinate();
        item.y = reader.coordinate();
        item.width = reader.coordinate();
        item.height = reader.coordinate();
        item.id = reader.word();
        item.windowClass = reader.textOrOrdinal();
        item.text = reader.textOrOrdinal();
        // A size of 0 means that no creation data follows, so the next item comes right after the
        // alignment.
        item.creationDataSize = reader.word();
        EXPECT_EQ(item, expected[i]) << "item " << i + 1;
    }
    EXPECT_FALSE(reader.overrun()) << "the template ends early";
}

} // namespace

// The classic-look test, read from the registry value "ThemeActive", and the menu style it decides.
#include "menu_support.h"
#include "host_utils/menu_utils.h"
#include <string>

namespace {

const wchar_t themeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager";
const wchar_t themeValue[] = L"ThemeActive";

// Keeps the user's "ThemeActive" as it was: saved at the start, put back (or removed) at the end.
class ThemeActive {
public:
    ThemeActive()
    {
        HKEY key = nullptr;
        // Remembered because writing the value creates a missing key, which the destructor must
        // then remove again.
        keyExisted = RegOpenKeyExW(HKEY_CURRENT_USER, themeKey, 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (keyExisted)
            RegCloseKey(key);
        DWORD size = 0;
        // This first call asks for type and size only. RRF_RT_ANY accepts a value of whatever
        // type, and RRF_NOEXPAND keeps environment variables in it unexpanded, so that the same
        // bytes can be written back.
        if (RegGetValueW(HKEY_CURRENT_USER, themeKey, themeValue, RRF_RT_ANY | RRF_NOEXPAND, &savedType, nullptr,
                         &size) == ERROR_SUCCESS) {
            saved.resize(size);
            valueExisted = RegGetValueW(HKEY_CURRENT_USER, themeKey, themeValue, RRF_RT_ANY | RRF_NOEXPAND,
                                        &savedType, saved.data(), &size) == ERROR_SUCCESS;
            // The first call may report more room than the data needs; the second sets size to the
            // bytes really stored, and the buffer is trimmed to that.
            saved.resize(size);
        }
    }
    ~ThemeActive()
    {
        if (valueExisted)
            RegSetKeyValueW(HKEY_CURRENT_USER, themeKey, themeValue, savedType, saved.data(), (DWORD)saved.size());
        else
            remove();
        // Runs after the value has been dealt with, and leaves a key alone that was there from the
        // start.
        if (!keyExisted)
            RegDeleteKeyW(HKEY_CURRENT_USER, themeKey);
    }
    // Writes the terminator as well and counts in bytes: "0" is stored as 2 characters, 4 bytes.
    static void setText(const std::wstring& text, DWORD type = REG_SZ)
    {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, themeKey, themeValue, type, text.c_str(),
                                  (DWORD)((text.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    static void setBytes(const void* data, DWORD size, DWORD type)
    {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, themeKey, themeValue, type, data, size), ERROR_SUCCESS);
    }
    // The result is ignored, so removing a value that is already absent does no harm.
    static void remove() { RegDeleteKeyValueW(HKEY_CURRENT_USER, themeKey, themeValue); }

private:
    bool keyExisted = false;
    bool valueExisted = false;
    DWORD savedType = 0;
    std::vector<BYTE> saved;
};

class ClassicTheme : public ::testing::Test {
protected:
    // Being a member, it saves the value before each test body and restores it afterwards, even
    // when an assertion ends the test early.
    ThemeActive themeActive;
};

TEST_F(ClassicTheme, ATextValueBeginningWithZeroMeansTheClassicLook)
{
    // Only the first character decides, so "01" is classic and "10" is not. The long cases pin the
    // size limit: a value that does not fit the buffer counts as not classic, although it begins
    // with zero.
    struct Case {
        std::wstring text;
        BOOL classic;
    } cases[] = {{L"0", TRUE},
                 {L"1", FALSE},
                 {L"0abc", TRUE},
                 {L"01", TRUE},
                 {L"10", FALSE},
                 {L"", FALSE},
                 {L" 0", FALSE},
                 {L"o", FALSE},
                 {L"\uFF10", FALSE},                 // a full-width zero is not '0'
                 {L"0" + std::wstring(125, L'x'), TRUE},   // 254 bytes with the terminator: fits
                 {L"0" + std::wstring(126, L'x'), FALSE},  // 256 bytes: more than the 255 read
                 {L"0" + std::wstring(1000, L'x'), FALSE}};
    for (const Case& c : cases) {
        ThemeActive::setText(c.text);
        EXPECT_EQ(isClassicTheme(), c.classic) << "length " << c.text.size() << " "
                                               << testing::PrintToString(c.text.substr(0, 8));
    }
}

TEST_F(ClassicTheme, AnAbsentValueOrOneThatIsNotPlainTextIsNotClassic)
{
    ThemeActive::remove();
    EXPECT_FALSE(isClassicTheme());

    // zeroCharacter is stored as the bytes 30 00 00 00, which read as text would be "0". The
    // expected FALSE therefore shows that the type of the value is checked, not just its content.
    DWORD zero = 0, zeroCharacter = L'0';
    ThemeActive::setBytes(&zero, sizeof(zero), REG_DWORD);
    EXPECT_FALSE(isClassicTheme());
    ThemeActive::setBytes(&zeroCharacter, sizeof(zeroCharacter), REG_DWORD);
    EXPECT_FALSE(isClassicTheme());
    // With the implicit terminator this is "0" and two zeros, 6 bytes: a well-formed list of one
    // string, refused for its type alone.
    const wchar_t zeroText[] = L"0\0";
    ThemeActive::setBytes(zeroText, sizeof(zeroText), REG_MULTI_SZ);
    EXPECT_FALSE(isClassicTheme());
    ThemeActive::setBytes(zeroText, sizeof(zeroText), REG_BINARY);
    EXPECT_FALSE(isClassicTheme());
}

class CheckOrBitmapStyle : public HostMenus {
protected:
    // Destroyed after TearDown has run, so the user's setting returns once the host is shut down.
    ThemeActive themeActive;
};

// Gives (DWORD)-1 when the menu cannot be read, to keep that apart from 0, a menu without any
// style.
DWORD styleOf(HMENU menu)
{
    MENUINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIM_STYLE;
    if (!GetMenuInfo(menu, &info))
        return (DWORD)-1;
    return info.dwStyle;
}

TEST_F(CheckOrBitmapStyle, UnderTheClassicLookTheMenuAndItsSubmenusShareTheColumn)
{
    ThemeActive::setText(L"0");
    MENUINFO notify = {};
    notify.cbSize = sizeof(notify);
    notify.fMask = MIM_STYLE;
    // A style set beforehand, so that the exact comparison below proves the new bit is added to
    // the existing ones and does not replace them.
    notify.dwStyle = MNS_NOTIFYBYPOS;
    ASSERT_TRUE(SetMenuInfo(host.menuBar, &notify));

    EXPECT_TRUE(setMenuCheckOrBitmapStyle(host.menuBar));
    EXPECT_EQ(styleOf(host.menuBar), (DWORD)(MNS_NOTIFYBYPOS | MNS_CHECKORBMP));
    // These submenus lie one and two levels below the menu bar, which shows that the style reaches
    // nested menus too.
    for (HMENU submenu : {host.pluginsMenu, host.plugin.popup, host.viewMenu})
        EXPECT_TRUE(styleOf(submenu) & MNS_CHECKORBMP) << submenu;
}

TEST_F(CheckOrBitmapStyle, UnderTheClassicLookItSaysAppliedEvenForAnInvalidMenu)
{
    ThemeActive::setText(L"0");
    // The result tells whether the classic look is on, not whether a menu was really changed.
    EXPECT_TRUE(setMenuCheckOrBitmapStyle(nullptr));
    EXPECT_TRUE(setMenuCheckOrBitmapStyle((HMENU)(INT_PTR)0x7FFF1234));
}

TEST_F(CheckOrBitmapStyle, UnderAnyOtherLookTheMenuIsLeftAlone)
{
    // Look 0 is a value that says not classic, look 1 a missing value; both must give FALSE and
    // leave the styles at 0.
    for (int look = 0; look < 2; look++) {
        if (look == 0)
            ThemeActive::setText(L"1");
        else
            ThemeActive::remove();
        EXPECT_FALSE(setMenuCheckOrBitmapStyle(host.menuBar)) << look;
        EXPECT_FALSE(setMenuCheckOrBitmapStyle(host.pluginsMenu)) << look;
        for (HMENU menu : {host.menuBar, host.pluginsMenu, host.plugin.popup})
            EXPECT_EQ(styleOf(menu), 0u) << look;
    }
}

}  // namespace

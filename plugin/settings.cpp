#include "plugin/settings.h"
#include "host_utils/host_exports.h"
#include "host_utils/host_paths.h"

Settings settings = {};

static const wchar_t optionsSection[] = L"Options";
static const wchar_t transparencySection[] = L"Transparency";

// The key's number; the default when there is no settings file path (it did not fit).
static UINT readNumber(const wchar_t* section, const wchar_t* key, int defaultValue, const wchar_t* file)
{
    return file[0] ? GetPrivateProfileIntW(section, key, defaultValue, file) : (UINT)defaultValue;
}

static BYTE readFlag(const wchar_t* section, const wchar_t* key, int defaultValue, const wchar_t* file)
{
    return readNumber(section, key, defaultValue, file) != 0 ? 1 : 0;
}

static void writeFlag(const wchar_t* section, const wchar_t* key, BYTE flag, const wchar_t* file)
{
    writeIniInt(section, key, flag ? 1 : 0, file);
}

void loadSettings()
{
    const wchar_t* file = getPluginConfigFile(getName());
    settings.stayOnTop = readFlag(optionsSection, L"StayOnTop", 0, file);
    settings.rememberState = readFlag(optionsSection, L"RememberState", 1, file);
    settings.showToolBarButton = readFlag(optionsSection, L"ShowToolBarButton", 1, file);
    settings.useTransparency = readFlag(transparencySection, L"Use", 0, file);
    settings.onlyOnLosingFocus = readFlag(transparencySection, L"OnlyOnLoosingFocus", 0, file);
    // Taken as it is: only the opacity dialog limits the value.
    settings.opacity = readNumber(transparencySection, L"Opacity", 80, file);
    settings.showTransparencyToolbarIcon = readFlag(transparencySection, L"ShowToolbarIcon", 1, file);
    if (!settings.rememberState)
        settings.stayOnTop = 0;
}

void saveSettings()
{
    const wchar_t* file = getPluginConfigFile(getName());
    // Without a path this run's values are lost, as with a file that cannot be written.
    if (!file[0])
        return;
    // A portable host may come without Plugins\Config; the host makes it only for the per-user layout.
    createPluginConfigFolder();
    writeFlag(optionsSection, L"StayOnTop", settings.stayOnTop, file);
    writeFlag(optionsSection, L"RememberState", settings.rememberState, file);
    writeFlag(optionsSection, L"ShowToolBarButton", settings.showToolBarButton, file);
    writeFlag(transparencySection, L"Use", settings.useTransparency, file);
    writeFlag(transparencySection, L"OnlyOnLoosingFocus", settings.onlyOnLosingFocus, file);
    writeIniInt(transparencySection, L"Opacity", (int)settings.opacity, file);
    writeFlag(transparencySection, L"ShowToolbarIcon", settings.showTransparencyToolbarIcon, file);
}

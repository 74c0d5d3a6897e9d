// The DLL's icon resources, their 16x16 bitmaps, and the shell's icons for file types and documents.
#include "menu_support.h"
#include "host_buffers.h"
#include "host_utils/menu_utils.h"
#include "plugin/resource.h"
#include <shellapi.h>
#include <stdlib.h>
#include <string>

namespace {

#pragma pack(push, 2)
// The 2-byte packing makes this 14 bytes, with id at offset 12 and no padding after it. Under
// default alignment it would grow to 16 bytes, and the size check of 6 + sizeof(GroupIconEntry)
// below would no longer fit the resource.
struct GroupIconEntry {
    BYTE width;
    BYTE height;
    BYTE colourCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytesInResource;
    WORD id;
};
// With the same packing, entries begins at offset 6, right behind the three WORDs. The array is
// declared with one element but count tells how many the resource holds, so count is checked
// before entries[0] is read.
struct GroupIconHeader {
    WORD reserved;
    WORD type;
    WORD count;
    GroupIconEntry entries[1];
};
#pragma pack(pop)

// TheThreePicturesDiffer walks this table with a fixed count of 3 and compares the pairs by hand,
// so an id added here needs a change there too.
const int iconIds[] = {IDI_ABOUT, IDI_STAY_ON_TOP, IDI_TRANSPARENCY};

// Returns a pointer into the loaded module's own memory: there is nothing to free, and it holds
// only while the module stays loaded. When the resource is not found, size is left unwritten, so
// callers set it beforehand.
const void* resourceData(HMODULE module, int id, LPCWSTR type, DWORD* size)
{
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!found)
        return nullptr;
    *size = SizeofResource(module, found);
    return LockResource(LoadResource(module, found));
}

class PluginIcons : public ::testing::Test {
protected:
    // The DLL is loaded once for the whole suite. A failed load leaves dll null, and the fatal
    // check in SetUp then stops each test before its body runs.
    static void SetUpTestSuite() { dll = LoadLibraryW(pluginPathBesideExe().c_str()); }
    static void TearDownTestSuite() { FreeLibrary(dll); }
    void SetUp() override { ASSERT_NE(dll, nullptr); }

    // The single image of the group: its header, then 16 rows of BGRA bottom-up.
    static const BITMAPINFOHEADER* imageOf(int groupId)
    {
        DWORD size = 0;
        auto group = (const GroupIconHeader*)resourceData(dll, groupId, RT_GROUP_ICON, &size);
        if (!group || group->count != 1)
            return nullptr;
        // The group holds no pixels, just the id of a separate RT_ICON resource. The size variable
        // is reused here and now receives the size of the image.
        auto image = (const BITMAPINFOHEADER*)resourceData(dll, group->entries[0].id, RT_ICON, &size);
        // At least 40 + 1024 = 1064 bytes are required, so overBlack can read all the colour rows
        // without running past the resource. If the image was not found, size still holds that of
        // the group, which is too small, and the result is null as well.
        return size >= sizeof(BITMAPINFOHEADER) + 16 * 16 * 4 ? image : nullptr;
    }
    // What the image shows over black, as 0x00RRGGBB, top row first.
    static std::vector<DWORD> overBlack(const BITMAPINFOHEADER* image)
    {
        // A 32-bit image has no palette, so the pixels start directly behind the header.
        const BYTE* bgra = (const BYTE*)(image + 1);
        std::vector<DWORD> pixels(16 * 16);
        for (int y = 0; y < 16; y++) {
            for (int x = 0; x < 16; x++) {
                // The rows are stored bottom-up, so the top row is the last one: for y = 0, x = 0
                // this is pixel 240, at byte 960.
                const BYTE* p = bgra + ((15 - y) * 16 + x) * 4;
                // Over black a channel is simply scaled by its alpha. Adding 127 rounds to the
                // nearest value instead of down: channel 3 at alpha 128 gives (384 + 127) / 255 =
                // 2, where plain division would give 1.
                auto shown = [&](BYTE c) { return (DWORD)((c * p[3] + 127) / 255); };
                pixels[y * 16 + x] = shown(p[2]) << 16 | shown(p[1]) << 8 | shown(p[0]);
            }
        }
        return pixels;
    }
    // Loaded without LR_SHARED, so each call makes an icon that the caller has to destroy.
    static HICON loadIcon(int id)
    {
        return (HICON)LoadImageW(dll, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, LR_CREATEDIBSECTION);
    }
    static HMODULE dll;
};
HMODULE PluginIcons::dll = nullptr;

// Compares the red, green and blue of each pixel and accepts a difference of up to 2 per channel,
// which leaves room for rounding between overBlack and the real drawing. The top byte is ignored.
// firstDifference is written only when a pixel differs, not when merely the lengths do.
bool closeEnough(const std::vector<DWORD>& a, const std::vector<DWORD>& b, int* firstDifference)
{
    for (size_t i = 0; i < a.size() && i < b.size(); i++) {
        for (int shift = 0; shift < 24; shift += 8) {
            if (abs((int)((a[i] >> shift) & 0xFF) - (int)((b[i] >> shift) & 0xFF)) > 2) {
                *firstDifference = (int)i;
                return false;
            }
        }
    }
    return a.size() == b.size();
}

TEST_F(PluginIcons, EachIsAGroupOfOne16x16ImageOf32BitsWithAlpha)
{
    for (int id : iconIds) {
        DWORD size = 0;
        auto group = (const GroupIconHeader*)resourceData(dll, id, RT_GROUP_ICON, &size);
        ASSERT_NE(group, nullptr) << id;
        EXPECT_EQ(group->type, 1) << id;
        ASSERT_EQ(group->count, 1) << id;
        // One entry and nothing behind it: 6 + 14 = 20 bytes.
        EXPECT_EQ(size, 6u + sizeof(GroupIconEntry)) << id;
        const GroupIconEntry& entry = group->entries[0];
        EXPECT_EQ(entry.width, 16) << id;
        EXPECT_EQ(entry.height, 16) << id;
        EXPECT_EQ(entry.bitCount, 32) << id;

        const BITMAPINFOHEADER* image = imageOf(id);
        ASSERT_NE(image, nullptr) << id;
        EXPECT_EQ(image->biWidth, 16) << id;
        EXPECT_EQ(image->biHeight, 32) << id;  // the colour rows and the mask rows
        EXPECT_EQ(image->biBitCount, 32) << id;
        const BYTE* bgra = (const BYTE*)(image + 1);
        int clear = 0, solid = 0;
        for (int i = 0; i < 16 * 16; i++) {
            // Each comparison adds 0 or 1, so these count the fully transparent and the fully
            // opaque pixels. Partly transparent ones fall in neither count.
            clear += bgra[i * 4 + 3] == 0;
            solid += bgra[i * 4 + 3] == 255;
        }
        EXPECT_GT(clear, 0) << id << ": the picture needs a see-through background";
        EXPECT_GT(solid, 0) << id;

        HICON icon = loadIcon(id);
        EXPECT_NE(icon, nullptr) << id;
        DestroyIcon(icon);
    }
}

TEST_F(PluginIcons, TheThreePicturesDiffer)
{
    std::vector<DWORD> pictures[3];
    for (int i = 0; i < 3; i++) {
        const BITMAPINFOHEADER* image = imageOf(iconIds[i]);
        ASSERT_NE(image, nullptr);
        // The pictures are compared as drawn, so a difference hidden in the colour of fully
        // transparent pixels would not count.
        pictures[i] = overBlack(image);
    }
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[0], pictures[2]);
    EXPECT_NE(pictures[1], pictures[2]);
}

TEST_F(PluginIcons, IconToBitmapGivesA16x16DibSectionShowingTheIcon)
{
    for (int id : iconIds) {
        HICON icon = loadIcon(id);
        ASSERT_NE(icon, nullptr) << id;
        HBITMAP bitmap = iconToBitmap(icon);
        ASSERT_NE(bitmap, nullptr) << id;

        DIBSECTION section = {};
        // For a DIB section GetObjectW fills the whole DIBSECTION and returns its size; for an
        // ordinary bitmap it returns just the size of a BITMAP. The return value therefore tells
        // the two apart.
        ASSERT_EQ(GetObjectW(bitmap, sizeof(section), &section), (int)sizeof(section)) << id << ": not a DIB section";
        EXPECT_EQ(section.dsBm.bmWidth, 16) << id;
        EXPECT_EQ(abs((int)section.dsBm.bmHeight), 16) << id;
        EXPECT_NE(section.dsBm.bmBits, nullptr) << id;

        // Receives the index of the first differing pixel; the message turns it into column and
        // row, so 35 is printed as 3,2.
        int at = -1;
        EXPECT_TRUE(closeEnough(bitmapPixels(bitmap, 16, 16), overBlack(imageOf(id)), &at))
            << id << ": pixel " << at % 16 << "," << at / 16 << " differs";
        DeleteObject(bitmap);
        DestroyIcon(icon);
    }
}

TEST_F(PluginIcons, TheIconStaysTheCallersAndDrawsTheSameAgain)
{
    HICON icon = loadIcon(IDI_STAY_ON_TOP);
    ASSERT_NE(icon, nullptr);
    HBITMAP first = iconToBitmap(icon);
    ICONINFO info = {};
    // Succeeds only while the icon handle is still valid, which shows that the first conversion
    // did not destroy it. GetIconInfo hands out copies of both bitmaps, and these must be deleted
    // here.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    HBITMAP second = iconToBitmap(icon);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The first bitmap is still alive at this point, so a different handle means that each call
    // makes a new bitmap.
    EXPECT_NE(first, second);
    EXPECT_EQ(bitmapPixels(first, 16, 16), bitmapPixels(second, 16, 16));
    DeleteObject(first);
    DeleteObject(second);
    EXPECT_TRUE(DestroyIcon(icon));
}

TEST_F(PluginIcons, IconToBitmapLeavesNoGdiObjectBehind)
{
    HICON icon = loadIcon(IDI_TRANSPARENCY);
    ASSERT_NE(icon, nullptr);
    // The first calls may fill caches of the system's own; count from after them.
    for (int i = 0; i < 10; i++)
        DeleteObject(iconToBitmap(icon));
    int before = gdiObjectCount();
    // gdiObjectCount returns -1 when it cannot count, and two such answers would compare equal
    // below without proving anything.
    ASSERT_GT(before, 0);
    // Even one object left behind per call would raise the count by 2000, and the comparison at
    // the end allows no difference at all.
    for (int i = 0; i < 2000; i++) {
        HBITMAP bitmap = iconToBitmap(icon);
        ASSERT_NE(bitmap, nullptr) << "call " << i;
        DeleteObject(bitmap);
    }
    for (int i = 0; i < 200; i++)
        EXPECT_EQ(iconToBitmap(nullptr), nullptr);
    EXPECT_EQ(gdiObjectCount(), before);
    DestroyIcon(icon);
}

TEST_F(PluginIcons, ANullIconGivesNoBitmap)
{
    EXPECT_EQ(iconToBitmap(nullptr), nullptr);
}

// The shell's own answer for a text, asked the way the plugin asks it.
HICON shellIcon(const wchar_t* text)
{
    // SHGFI_USEFILEATTRIBUTES makes the shell go by the name and the given attribute without
    // looking for the file, so the paths need not exist. The zeroed structure yields a null icon
    // if the call fails. The caller owns the icon.
    SHFILEINFOW info = {};
    SHGetFileInfoW(text, FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                   SHGFI_ICON | SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON);
    return info.hIcon;
}

// True when both icons are there and draw alike.
::testing::AssertionResult samePicture(HICON actual, HICON expected)
{
    if (!actual || !expected)
        return ::testing::AssertionFailure() << "icon " << actual << ", expected " << expected;
    // The pixels of both icons are read before either is destroyed. Once both handles are present
    // this function uses them up, so callers pass fresh icons and do not touch them afterwards.
    bool same = iconPixels(actual) == iconPixels(expected);
    DestroyIcon(actual);
    DestroyIcon(expected);
    if (!same)
        return ::testing::AssertionFailure() << "the pictures differ";
    return ::testing::AssertionSuccess();
}

// Under Wine most types share one picture; installer packages have one of their own, on Windows too.
const wchar_t distinctType[] = L".msi";

TEST(FileTypeIcon, TheShellAnswersFromTheExtensionAlone)
{
    // The comparisons below tell the names apart only when these two types look different.
    ASSERT_FALSE(samePicture(shellIcon(distinctType), shellIcon(L"")));
    // askedFor is the part of the path that should decide the icon: from the last dot of the file
    // name on, in its own letter case, or empty if the name has no dot. A dot in a folder name
    // does not count, as in "C:\folder.msi\README".
    struct Case {
        const wchar_t* path;
        const wchar_t* askedFor;
    } cases[] = {{L"C:\\no\\such\\folder\\setup.msi", L".msi"},
                 {L"SETUP.MSI", L".MSI"},
                 {L"notes.txt.msi", L".msi"},
                 {L".msi", L".msi"},
                 {L"C:\\work\\notes.txt", L".txt"},
                 {L"README", L""},
                 {L"C:\\folder.msi\\README", L""},
                 {L"", L""},
                 {L"C:\\work\\trailing.", L"."}};
    for (const Case& c : cases)
        EXPECT_TRUE(samePicture(getFileTypeIcon(c.path), shellIcon(c.askedFor)))
            << testing::PrintToString(std::wstring(c.path));
}

TEST(FileTypeIcon, ANullNameGivesNoIcon)
{
    EXPECT_EQ(getFileTypeIcon(nullptr), nullptr);
}

// Puts its own window procedure in front of the host's main window, so that the question for the
// current path gets currentPath as its answer while other messages pass on to the host. Questions
// by buffer id are still answered by the host, from the paths registered with hostSetBufferPath.
class DocumentIcon : public HostMenus {
protected:
    void SetUp() override
    {
        HostMenus::SetUp();
        hostClearBufferPaths();
        // The host's answer for the current document, given here for these tests alone.
        previousProc = (WNDPROC)SetWindowLongPtrW(host.mainWindow, GWLP_WNDPROC, (LONG_PTR)answerCurrentPath);
        // Drops what was logged during start-up, so that the tests count only the messages they
        // cause themselves.
        hostClearLog();
    }
    void TearDown() override
    {
        // The host's procedure goes back while the window still exists; HostMenus::TearDown shuts
        // the host down.
        SetWindowLongPtrW(host.mainWindow, GWLP_WNDPROC, (LONG_PTR)previousProc);
        hostClearBufferPaths();
        HostMenus::TearDown();
    }
    static LRESULT CALLBACK answerCurrentPath(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == hostSide::NPPM_GETFULLCURRENTPATH && lParam) {
            // wParam is taken as the capacity of the buffer in characters, and lstrcpynW counts
            // the terminator in it: a longer path is cut but still terminated.
            lstrcpynW((wchar_t*)lParam, currentPath, (int)wParam);
            return TRUE;
        }
        return CallWindowProcW(previousProc, window, message, wParam, lParam);
    }
    // Static because a window procedure is called without an object.
    static WNDPROC previousProc;
    static const wchar_t* currentPath;
};
WNDPROC DocumentIcon::previousProc = nullptr;
const wchar_t* DocumentIcon::currentPath = L"C:\\work\\setup.msi";

TEST_F(DocumentIcon, BufferIdZeroIsTheCurrentDocument)
{
    EXPECT_TRUE(samePicture(getDocumentIcon(0), shellIcon(distinctType)));
    // Id 0 must go through the current-path message alone, with no question by buffer id.
    EXPECT_TRUE(hostLoggedMessages(hostSide::NPPM_GETFULLPATHFROMBUFFERID).empty());
}

TEST_F(DocumentIcon, ABufferIdIsAskedOfTheHost)
{
    const UINT_PTR bufferId = 0x1234ABCD;
    hostSetBufferPath(bufferId, L"C:\\work\\setup.msi");
    hostSetBufferPath(7, L"C:\\work\\README");
    EXPECT_TRUE(samePicture(getDocumentIcon(bufferId), shellIcon(distinctType)));
    EXPECT_TRUE(samePicture(getDocumentIcon(7), shellIcon(L"")));
    std::vector<LoggedMessage> asked = hostLoggedMessages(hostSide::NPPM_GETFULLPATHFROMBUFFERID);
    // Two ids, two messages: the path is fetched in a single call that already carries a buffer,
    // without a first call for the length.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].wParam, bufferId);
    EXPECT_NE(asked[0].lParam, 0);
    EXPECT_EQ(asked[1].wParam, 7u);
}

// Leaves the stack below the caller full of the name "x.msi", in blocks of 16 bytes, the alignment
// of a local array; a path buffer that the host did not write would then read as that name.
__attribute__((noinline)) void fillStackWithAName()
{
    // volatile keeps the compiler from dropping writes that nothing reads. The array covers 16 KB,
    // and "x.msi" with its zeros fills 8 characters, so each 16-byte boundary in it starts the
    // name anew.
    alignas(16) volatile wchar_t junk[8 * 1024];
    const wchar_t block[8] = L"x.msi";
    for (size_t i = 0; i < sizeof(junk) / sizeof(junk[0]); i++)
        junk[i] = block[i % 8];
}

TEST_F(DocumentIcon, ABufferIdTheHostDoesNotKnowGivesTheIconOfTheEmptyName)
{
    hostSetBufferPath(1, L"C:\\work\\setup.msi");
    EXPECT_TRUE(samePicture(getDocumentIcon(1), shellIcon(distinctType)));
    // The host writes nothing for these ids: the name looked up is the empty one, whatever the
    // stack held before.
    for (UINT_PTR unknown : {(UINT_PTR)2, (UINT_PTR)-1}) {
        // Has to come directly before getDocumentIcon, as a call in between could overwrite the
        // prepared stack.
        fillStackWithAName();
        // Kept in a variable because the order in which arguments are evaluated is not fixed:
        // inside samePicture's argument list, shellIcon might run first and disturb the stack.
        HICON icon = getDocumentIcon(unknown);
        EXPECT_TRUE(samePicture(icon, shellIcon(L""))) << unknown;
    }
    // One question for the known id and one for each of the two unknown ones.
    EXPECT_EQ(hostLoggedMessages(hostSide::NPPM_GETFULLPATHFROMBUFFERID).size(), 3u);
}

}  // namespace

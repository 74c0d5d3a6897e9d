// Pixels of bitmaps and icons as the tests compare them.
#include "host_pixels.h"
#include <string.h>

// Turns bitmaps and icons into plain pixel vectors that tests can compare directly. Both readers
// use the same 32-bit top-down layout from topDownInfo and clear the high byte of each pixel, so
// that differences there do not count. A bitmap is read with GetDIBits, while an icon is first
// drawn into a temporary DIB section.
static BITMAPINFO topDownInfo(int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the first row in memory the top one.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

std::vector<DWORD> bitmapPixels(HBITMAP bitmap, int width, int height)
{
    std::vector<DWORD> pixels(width * height);
    BITMAPINFO info = topDownInfo(width, height);
    HDC screen = GetDC(nullptr);
    int rows = GetDIBits(screen, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // A partial read counts as a failure and gives an empty vector.
    if (rows != height)
        return {};
    for (DWORD& pixel : pixels)
        pixel &= 0xFFFFFF;
    return pixels;
}

std::vector<DWORD> iconPixels(HICON icon)
{
    BITMAPINFO info = topDownInfo(16, 16);
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!target)
        return {};
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, target);
    DrawIconEx(memory, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
    SelectObject(memory, previous);
    DeleteDC(memory);
    std::vector<DWORD> pixels(16 * 16);
    // GDI may batch drawing calls, so they are flushed before the bits are read directly.
    GdiFlush();
    memcpy(pixels.data(), bits, pixels.size() * sizeof(DWORD));
    DeleteObject(target);
    for (DWORD& pixel : pixels)
        pixel &= 0xFFFFFF;
    return pixels;
}

// Pixels of bitmaps and icons as the tests compare them: 0x00RRGGBB, top row first.
#pragma once
#include <windows.h>
#include <vector>

// The bitmap's pixels; empty when the bitmap cannot be read.
std::vector<DWORD> bitmapPixels(HBITMAP bitmap, int width, int height);
// The icon drawn at 16x16 over black into a 32-bit DIB.
std::vector<DWORD> iconPixels(HICON icon);

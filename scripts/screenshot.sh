#!/usr/bin/env bash
# Regenerates docs/plugins-menu.png: the test host on a virtual X display (Xvfb) with Wine's X11
# driver, its Plugins menu open on the Aloftly submenu, taken with ImageMagick's import.
# It uses a Wine prefix of its own, since the tests' prefix has the null graphics driver.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
source scripts/builds.sh
build_dir="${ALOFTLY_BUILD_DIR:-build/release}"
configure_mingw "$build_dir"
cmake --build "$build_dir" --target testhost_app

export WINEPREFIX="${WINEPREFIX:-$PWD/build/wineprefix}-x11"
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
out=docs/plugins-menu.png
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    wineserver -k </dev/null >/dev/null 2>&1 || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A black screen, so that trimming leaves the window and its menus.
Xvfb -displayfd 3 -screen 0 1024x640x24 -br -nolisten tcp 3>"$work/display" </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

if [ ! -f "$WINEPREFIX/.aloftly-ready" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i </dev/null >/dev/null 2>&1 || true
    # The X11 driver, and Wine's own window frames (there is no window manager on Xvfb).
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f </dev/null >/dev/null 2>&1
    # Wine's own fonts (Tahoma, and Marlett for the caption buttons), which this Wine does not find.
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    wineserver -w
    touch "$WINEPREFIX/.aloftly-ready"
fi

# The options at their defaults, whatever an earlier run left.
rm -f "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Notepad++/[Pp]lugins/Config/Aloftly.ini
wine "$build_dir/host/testhost.exe" --open-menu </dev/null >"$work/host.txt" 2>/dev/null &
host_pid=$!
# The host prints its report once the plugin is loaded and ready; the menus open a second later.
for _ in $(seq 300); do grep -q "Toolbar buttons" "$work/host.txt" 2>/dev/null && break; sleep 0.1; done
sleep 2
import -window root "$work/screen.png"
kill "$host_pid" 2>/dev/null || true
tr -d '\r' <"$work/host.txt"
convert "$work/screen.png" -trim +repage -bordercolor black -border 8 "$out"
echo "Wrote $out ($(identify -format '%wx%h' "$out"))"

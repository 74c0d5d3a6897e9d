#!/usr/bin/env bash
# Wine for headless runs: the build's own prefix with the null graphics driver,
# and a persistent wineserver so test processes start fast and ctest's pipes stay free.
# Source it, then call wine_start before the run and wine_stop after it.

: "${WINEPREFIX:=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/wineprefix}"
export WINEPREFIX
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

wine_prepare_prefix() {
    if [ ! -f "$WINEPREFIX/.aloftly-ready" ]; then
        mkdir -p "$WINEPREFIX"
        wineboot -i </dev/null >/dev/null 2>&1 || true
        wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
        wineserver -w
        touch "$WINEPREFIX/.aloftly-ready"
    fi
}

wine_start() {
    wine_prepare_prefix
    # Fails when a server already runs in this prefix, which serves as well.
    wineserver -p </dev/null >/dev/null 2>&1 || true
    wineboot </dev/null >/dev/null 2>&1 || true
}

wine_stop() {
    wineserver -k </dev/null >/dev/null 2>&1 || true
}

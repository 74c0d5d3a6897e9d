#!/usr/bin/env bash
# ARM64 Windows programs on this x86-64 machine: qemu-user (through binfmt_misc) runs a Debian 13
# arm64 root under build/, and the root's own Wine 10 runs programs built for aarch64-windows-gnu.
#
# Source it from the repo root, then call arm64_start before the run and arm64_stop after it
# (from a trap on EXIT, INT and TERM); in between, arm64_wine runs one program. Or call it:
#   scripts/arm64_emulation.sh run CMD [ARGS...]      starts the emulation, runs CMD, stops it
#   scripts/arm64_emulation.sh wine PROGRAM [ARGS...] runs PROGRAM in the root's Wine, in the
#       current folder (the build's CMAKE_CROSSCOMPILING_EMULATOR; needs a started emulation)
#
# It does only what is missing: it mounts binfmt_misc and registers qemu-aarch64 when they are
# absent (and undoes that when the last run of ours ends), makes the root once (into a temporary
# folder, renamed when complete), and makes the root's Wine prefix once. Each run bind-mounts
# proc, sys, dev and the project folder into the root and starts a wineserver there; arm64_stop
# stops that server and whatever else runs in the root, and undoes every mount under the root.
# Needs root. ALOFTLY_SKIP_ARM64=1 skips the ARM64 run on purpose (test.sh and bench.sh).

ARM64_PROJECT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ARM64_ROOT=$ARM64_PROJECT/build/arm64-root
# What the root is made of; a root made from another recipe is made again.
ARM64_SUITE=trixie
ARM64_PACKAGES="wine wine64 fonts-wine"
ARM64_RECIPE="debootstrap --variant=minbase $ARM64_SUITE; $ARM64_PACKAGES"
ARM64_PREFIX=/aloftly/wineprefix
# Machine-wide: which of the binfmt_misc mount and the qemu-aarch64 registration a run of ours
# made, and who still uses them (one shared lock per running run).
ARM64_STATE=/run/aloftly-arm64
ARM64_BINFMT=/proc/sys/fs/binfmt_misc
ARM64_QEMU_CONF=/usr/lib/binfmt.d/qemu-aarch64.conf

arm64_fail() {
    echo "ARM64 run: $1." >&2
    echo "ARM64 run: to skip the ARM64 run on purpose, set ALOFTLY_SKIP_ARM64=1 (see README.md)." >&2
    return 1
}

# Runs a command in DIR (default: the root) with the environment the root's Wine needs:
# QEMU_CPU names a processor without branch-target protection, which Debian 13's ntdll.so
# declares but does not fully carry; winedbg is off, as it cannot attach under qemu and hangs
# (keeping ctest's pipes open). The locks' descriptors stay out, so no server started here
# holds them.
arm64_in_root() {
    local dir=$ARM64_ROOT
    if [ "$1" = --root ]; then dir=$2; shift 2; fi
    (
        if [ -n "${ARM64_ROOT_LOCK:-}" ]; then exec {ARM64_ROOT_LOCK}>&-; fi
        if [ -n "${ARM64_USERS_LOCK:-}" ]; then exec {ARM64_USERS_LOCK}>&-; fi
        exec chroot "$dir" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=/root LANG=C.UTF-8 \
            WINEPREFIX=$ARM64_PREFIX WINEARCH=win64 WINEDEBUG=-all \
            WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" QEMU_CPU=neoverse-n1 "$@"
    )
}

# The long steps of making the root run as jobs (scripts/jobs.sh), which arm64_stop ends.
source "$ARM64_PROJECT/scripts/jobs.sh"

# The Debian archive this machine's apt uses (not its security archive), read at run time.
arm64_mirror() {
    if [ -n "${ALOFTLY_ARM64_MIRROR:-}" ]; then echo "$ALOFTLY_ARM64_MIRROR"; return; fi
    local f uri
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        uri=$(awk 'BEGIN { RS = ""; FS = "\n" }
            { types = uris = suites = ""; off = 0
              for (i = 1; i <= NF; i++) {
                  if ($i ~ /^Types:/) types = $i
                  if ($i ~ /^URIs:/) uris = $i
                  if ($i ~ /^Suites:/) suites = $i
                  if ($i ~ /^Enabled:[ \t]*no/) off = 1
              }
              sub(/^Suites:[ \t]*/, "", suites); n = split(suites, s, /[ \t]+/); plain = 0
              for (j = 1; j <= n; j++) if (s[j] ~ /^[a-z]+$/) plain = 1
              if (!off && plain && types ~ /[ \t]deb([ \t]|$)/ && uris != "") {
                  sub(/^URIs:[ \t]*/, "", uris); split(uris, u, /[ \t]+/); print u[1]; exit
              } }' "$f")
        if [ -n "$uri" ]; then echo "$uri"; return; fi
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        uri=$(sed -E 's/\[[^]]*\]//' "$f" | awk '$1 == "deb" && $3 ~ /^[a-z]+$/ { print $2; exit }')
        if [ -n "$uri" ]; then echo "$uri"; return; fi
    done
}

# The mount points under DIR, deepest first.
arm64_mounts_under() {
    local t
    awk '{ print $5 }' /proc/self/mountinfo | while read -r t; do printf '%b\n' "$t"; done |
        awk -v d="$1/" 'index($0, d) == 1' | sort -r
}

# Unmounts everything under DIR. What is still busy after a few tries, or is locked to its parent
# (as rbind copies are in a user namespace), is detached, each tree whole.
arm64_unmount_under() {
    local dir=$1 target try
    local -a targets
    for try in 1 2 3 4 5; do
        mapfile -t targets < <(arm64_mounts_under "$dir")
        [ ${#targets[@]} -eq 0 ] && return 0
        [ "$try" -gt 1 ] && sleep 0.5
        for target in "${targets[@]}"; do umount "$target" 2>/dev/null || true; done
    done
    mapfile -t targets < <(arm64_mounts_under "$dir" | sort)
    for target in "${targets[@]}"; do
        if mountpoint -q "$target"; then umount -l "$target" 2>/dev/null || true; fi
    done
    if [ -n "$(arm64_mounts_under "$dir")" ]; then
        echo "ARM64: could not unmount:" $(arm64_mounts_under "$dir") >&2
        return 1
    fi
}

# The processes whose root is DIR: what a run started in it.
arm64_processes_in() {
    find /proc -mindepth 2 -maxdepth 2 -name root -lname "$1" -printf '%h\n' 2>/dev/null | sed 's|^/proc/||'
}

# Ends what still runs in DIR: TERM, then KILL after a few seconds; each by its id.
arm64_end_processes_in() {
    local dir=$1 try
    local -a pids
    [ -d "$dir" ] || return 0
    for try in $(seq 1 20); do
        mapfile -t pids < <(arm64_processes_in "$dir")
        [ ${#pids[@]} -eq 0 ] && return 0
        if [ "$try" -eq 10 ]; then kill -TERM "${pids[@]}" 2>/dev/null || true; fi
        if [ "$try" -ge 16 ]; then kill -KILL "${pids[@]}" 2>/dev/null || true; fi
        sleep 0.5
    done
}

# binfmt_misc mounted and qemu-aarch64 registered, by this run where they are absent. Each run
# holds a shared lock on ARM64_STATE/users while it runs; the one that ends last undoes what a run
# of ours made (marked in ARM64_STATE with the boot's id), and leaves alone what it found.
arm64_binfmt_acquire() {
    local mutex
    mkdir -p "$ARM64_STATE"
    exec {mutex}>"$ARM64_STATE/mutex"
    flock "$mutex"
    exec {ARM64_USERS_LOCK}>"$ARM64_STATE/users"
    local boot mark
    boot=$(cat /proc/sys/kernel/random/boot_id)
    for mark in mounted registered; do
        # A mark from an earlier boot is stale (/run may outlive it); one from this boot was left
        # by a run that was killed outright, and this run undoes it when it ends.
        if [ -f "$ARM64_STATE/$mark" ] && [ "$(cat "$ARM64_STATE/$mark")" != "$boot" ]; then
            rm -f "$ARM64_STATE/$mark"
        fi
    done
    flock -s "$ARM64_USERS_LOCK"
    local cause=""
    if [ ! -f "$ARM64_BINFMT/status" ]; then
        if ! grep -qw binfmt_misc /proc/filesystems && ! modprobe binfmt_misc 2>/dev/null; then
            cause="this kernel has no binfmt_misc (module not loadable)"
        elif ! mount -t binfmt_misc binfmt_misc "$ARM64_BINFMT" 2>/dev/null; then
            cause="binfmt_misc cannot be mounted on $ARM64_BINFMT (a container without the right?)"
        else
            echo "$boot" > "$ARM64_STATE/mounted"
        fi
    fi
    if [ -z "$cause" ] && [ ! -f "$ARM64_BINFMT/qemu-aarch64" ]; then
        if [ ! -f "$ARM64_QEMU_CONF" ]; then
            cause="$ARM64_QEMU_CONF is missing (qemu-user-static not installed?)"
        elif ! cat "$ARM64_QEMU_CONF" > "$ARM64_BINFMT/register" 2>/dev/null; then
            cause="qemu-aarch64 cannot be registered with binfmt_misc (writing $ARM64_BINFMT/register failed)"
        else
            echo "$boot" > "$ARM64_STATE/registered"
        fi
    fi
    if [ -z "$cause" ] && [ "$(head -n1 "$ARM64_BINFMT/qemu-aarch64")" != enabled ]; then
        cause="the qemu-aarch64 entry in binfmt_misc is disabled"
    fi
    flock -u "$mutex"
    exec {mutex}>&-
    if [ -n "$cause" ]; then
        arm64_binfmt_release
        arm64_fail "$cause"
        return 1
    fi
}

arm64_binfmt_release() {
    [ -n "${ARM64_USERS_LOCK:-}" ] || return 0
    local mutex probe
    exec {mutex}>"$ARM64_STATE/mutex"
    flock "$mutex"
    exec {ARM64_USERS_LOCK}>&-
    ARM64_USERS_LOCK=
    exec {probe}>"$ARM64_STATE/users"
    if flock -n -x "$probe"; then
        if [ -f "$ARM64_STATE/registered" ]; then
            [ -f "$ARM64_BINFMT/qemu-aarch64" ] && echo -1 > "$ARM64_BINFMT/qemu-aarch64"
            rm -f "$ARM64_STATE/registered"
        fi
        if [ -f "$ARM64_STATE/mounted" ]; then
            umount "$ARM64_BINFMT" 2>/dev/null || umount -l "$ARM64_BINFMT"
            rm -f "$ARM64_STATE/mounted"
        fi
    fi
    exec {probe}>&- {mutex}>&-
}

# Without binfmt_misc's F flag the kernel opens the interpreter inside the root: put it there.
arm64_interpreter_into() {
    local dir=$1 interpreter
    grep -q '^flags:.*F' "$ARM64_BINFMT/qemu-aarch64" && return 0
    interpreter=$(sed -n 's/^interpreter //p' "$ARM64_BINFMT/qemu-aarch64")
    mkdir -p "$dir$(dirname "$interpreter")"
    cp -L "$interpreter" "$dir$interpreter"
}

arm64_mount_system() {
    local dir=$1 d
    for d in proc sys dev; do
        mkdir -p "$dir/$d"
        mount --rbind "/$d" "$dir/$d"
        mount --make-rslave "$dir/$d"
    done
}

# The root: debootstrap and Wine into a temporary folder, renamed to ARM64_ROOT when complete,
# so an interrupted making is never taken for a root.
arm64_make_root() {
    if [ -f "$ARM64_ROOT/.aloftly-root" ] && [ "$(cat "$ARM64_ROOT/.aloftly-root")" = "$ARM64_RECIPE" ]; then
        return 0
    fi
    local tmp=$ARM64_ROOT.making mirror d started=$SECONDS
    mirror=$(arm64_mirror)
    if [ -z "$mirror" ]; then
        arm64_fail "no Debian archive found in this machine's apt sources (/etc/apt/sources.list.d/*.sources, /etc/apt/sources.list)"
        return 1
    fi
    echo "== ARM64: making the Debian $ARM64_SUITE arm64 root under ${ARM64_ROOT#"$ARM64_PROJECT"/} from $mirror (once)"
    for d in "$tmp" "$ARM64_ROOT"; do
        if ! arm64_unmount_under "$d"; then
            arm64_fail "$d still has mounts; not removing it"
            return 1
        fi
        rm -rf --one-file-system "$d"
    done
    mkdir -p "$tmp"
    arm64_interpreter_into "$tmp"
    if ! job_run setsid debootstrap --arch=arm64 --variant=minbase "$ARM64_SUITE" "$tmp" "$mirror" >"$tmp.log" 2>&1; then
        tail -n 20 "$tmp.log" >&2
        arm64_unmount_under "$tmp" || true
        arm64_fail "debootstrap of the arm64 root failed (log: $tmp.log); are arm64 programs run by qemu through binfmt_misc?"
        return 1
    fi
    cp /etc/resolv.conf "$tmp/etc/resolv.conf"
    arm64_mount_system "$tmp"
    local ok=1
    job_run arm64_in_root --root "$tmp" apt-get update >>"$tmp.log" 2>&1 &&
        job_run arm64_in_root --root "$tmp" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y --no-install-recommends $ARM64_PACKAGES >>"$tmp.log" 2>&1 &&
        job_run arm64_in_root --root "$tmp" apt-get clean >>"$tmp.log" 2>&1 || ok=0
    arm64_end_processes_in "$tmp"
    if ! arm64_unmount_under "$tmp"; then ok=0; fi
    if [ $ok -eq 0 ]; then
        tail -n 20 "$tmp.log" >&2
        arm64_fail "installing Wine into the arm64 root failed (log: $tmp.log)"
        return 1
    fi
    echo "$ARM64_RECIPE" > "$tmp/.aloftly-root"
    mv "$tmp" "$ARM64_ROOT" || return 1
    rm -f "$tmp.log"
    echo "== ARM64: root made in $((SECONDS - started)) s"
}

# The root's Wine prefix, with the null graphics driver, made once.
arm64_prepare_prefix() {
    [ -f "$ARM64_ROOT$ARM64_PREFIX/.aloftly-ready" ] && return 0
    echo "== ARM64: making the Wine prefix in the root (once)"
    local started=$SECONDS
    rm -rf --one-file-system "${ARM64_ROOT:?}$ARM64_PREFIX"
    mkdir -p "$ARM64_ROOT$ARM64_PREFIX"
    job_run arm64_in_root wineboot -i </dev/null >/dev/null 2>&1 || true
    job_run arm64_in_root wineserver -w
    job_run arm64_in_root wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
    job_run arm64_in_root wineserver -w
    touch "$ARM64_ROOT$ARM64_PREFIX/.aloftly-ready"
    echo "== ARM64: prefix made in $((SECONDS - started)) s"
}

# The machine can run it at all: checked before anything is built.
arm64_check_machine() {
    if [ "$(id -u)" -ne 0 ]; then
        arm64_fail "not running as root (binfmt_misc, mount and chroot need root)"
        return 1
    fi
    if [ ! -d "$ARM64_BINFMT" ] && ! modprobe binfmt_misc 2>/dev/null; then
        arm64_fail "this kernel has no binfmt_misc ($ARM64_BINFMT is absent)"
        return 1
    fi
}

# arm64_choose_run: sets run_arm64 to 0 when ALOFTLY_SKIP_ARM64=1 skips the ARM64 run on purpose,
# else to 1 once the machine can run it; where it cannot, the cause is named and the caller ends.
arm64_choose_run() {
    if [ "${ALOFTLY_SKIP_ARM64:-}" = 1 ]; then
        echo "== ARM64 run skipped: ALOFTLY_SKIP_ARM64=1"
        run_arm64=0
    else
        arm64_check_machine || exit 1
        run_arm64=1
    fi
}

# arm64_start [DIR...]: ready to run ARM64 programs whose files lie in the project folder or in
# the DIRs (absolute; those outside the project folder are bind-mounted at their own path too).
arm64_start() {
    arm64_check_machine || return 1
    mkdir -p "$(dirname "$ARM64_ROOT")"
    exec {ARM64_ROOT_LOCK}>"$ARM64_ROOT.lock"
    if ! flock -n "$ARM64_ROOT_LOCK"; then
        echo "== ARM64: another run uses ${ARM64_ROOT#"$ARM64_PROJECT"/}; waiting for it"
        flock "$ARM64_ROOT_LOCK"
    fi
    arm64_binfmt_acquire || return 1
    # What a run that was killed outright left; no run of ours uses it now (the lock).
    arm64_clear_root
    arm64_make_root || return 1
    arm64_interpreter_into "$ARM64_ROOT"
    arm64_mount_system "$ARM64_ROOT"
    local d
    for d in "$ARM64_PROJECT" "$@"; do
        case "$d/" in "$ARM64_PROJECT"/?*) continue ;; esac
        mkdir -p "$ARM64_ROOT$d"
        mount --bind "$d" "$ARM64_ROOT$d"
        mount --make-private "$ARM64_ROOT$d"
    done
    if ! arm64_in_root /bin/true; then
        arm64_fail "arm64 programs do not run in ${ARM64_ROOT} (qemu-aarch64 through binfmt_misc)"
        return 1
    fi
    arm64_prepare_prefix
    # A persistent server, so programs start fast; wineboot brings up the prefix's services.
    arm64_in_root wineserver -p </dev/null >/dev/null 2>&1 || true
    arm64_in_root wineboot </dev/null >/dev/null 2>&1 || true
}

# Stops the root's wineserver (which ends its Wine processes) and whatever else runs in the root or
# in a root being made, and undoes every mount under them.
arm64_clear_root() {
    if [ -x "$ARM64_ROOT/usr/bin/wineserver" ] && [ -d "$ARM64_ROOT/proc/self" ]; then
        arm64_in_root wineserver -k </dev/null >/dev/null 2>&1 || true
    fi
    arm64_end_processes_in "$ARM64_ROOT"
    arm64_end_processes_in "$ARM64_ROOT.making"
    arm64_unmount_under "$ARM64_ROOT" || true
    arm64_unmount_under "$ARM64_ROOT.making" || true
}

arm64_stop() {
    [ -n "${ARM64_ROOT_LOCK:-}" ] || return 0
    # A job still running (debootstrap, or a test run in the root) is told to end first, and
    # waited for once what runs in the root has been ended.
    if [ -n "$JOB_PID" ]; then
        job_signal
        arm64_clear_root
        job_stop
    fi
    arm64_clear_root
    arm64_binfmt_release
    exec {ARM64_ROOT_LOCK}>&-
    ARM64_ROOT_LOCK=
}

# Runs PROGRAM [ARGS...] under the root's Wine in the current folder, which must lie in a folder
# bind-mounted into the root.
arm64_wine() {
    if [ ! -d "$ARM64_ROOT/proc/self" ]; then
        echo "ARM64: the emulation is not started (scripts/arm64_emulation.sh run CMD...)" >&2
        return 125
    fi
    arm64_in_root env -C "$PWD" wine "$@"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    case "${1:-}" in
        wine)
            shift
            arm64_wine "$@"
            ;;
        run)
            # CMD runs in the background, so that INT or TERM sent to this script alone ends it at
            # once; what it leaves running in the root is ended with the root's server.
            shift
            trap 'arm64_stop; job_stop' EXIT
            trap 'exit 130' INT
            trap 'exit 143' TERM
            arm64_start
            status=0
            job_run "$@" || status=$?
            exit $status
            ;;
        *)
            echo "usage: $0 run CMD [ARGS...] | wine PROGRAM [ARGS...]" >&2
            exit 2
            ;;
    esac
fi

#!/usr/bin/env bash
# The soak of the real program, run by hand: the Release program in builder preview of the example
# package (its idle time-out shortened) with the attract-loop clip installed, driven through
# idle -> screensaver -> wake -> taps cycles for a while, beside a plain GTK 4 player of the same
# clip (bench/PlainGtkPlayer.cpp) on a display of its own. Each minute it samples both processes'
# open descriptors (and how many of them are sockets), threads and resident memory (and its
# anonymous part); at the end it gives, over the samples after the first 10 minutes, each figure's
# lowest and highest and the slopes (least squares) in MB an hour of the resident memory and of
# its anonymous part. The screensaver spells alternate between long ones (several time-outs, the
# idle handler firing again at each) and short ones. Beside each sample,
# detail/program-MINUTE.txt names what the program holds: its threads by name and start (clock
# ticks since boot), its descriptors by what they open and its child processes, so that two
# minutes' lists show what a step in the counts was.
#
#   scripts/soak.sh [--minutes N] [--timeout SECONDS] [--out FOLDER] [--program FILE]
#
# --minutes N        how long the cycles run (120)
# --timeout SECONDS  the package's idle time-out ("appTimeout", 25)
# --out FOLDER       where the samples (samples.csv), the summary (summary.txt), the program's home
#                    and its output go (build/soak)
# --program FILE     runs that build of the program instead of building the Release one
# Ctrl+C or SIGTERM ends it, and with it everything it started (the summary of the samples so far
# is written first).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
minutes=120
timeout=25
out="$root/build/soak"
program=""
while (($#)); do
    case "$1" in
    --minutes) minutes="$2"; shift 2 ;;
    --timeout) timeout="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --program) program="$2"; shift 2 ;;
    *) echo "Unknown argument: $1" >&2; exit 2 ;;
    esac
done

if [ -z "$program" ]; then
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
    cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVITRANE_TESTS=OFF >/dev/null
    cmake --build "$root/build/release" --target vitrane
    program="$root/build/release/app/vitrane"
fi
[ -x "$program" ] || { echo "No program: $program" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out/tools" "$out/runtime"
chmod 700 "$out/runtime"
# The peer and the tap are small enough to build here, without the benchmarks' build.
c++ -std=c++20 -O2 -I"$root" "$root/bench/PlainGtkPlayer.cpp" -o "$out/tools/plain_gtk_player" \
    $(pkg-config --cflags --libs gtk4 gstreamer-1.0 gstreamer-app-1.0 gstreamer-video-1.0)
c++ -std=c++20 -O2 "$root/bench/XTap.cpp" -o "$out/tools/x_tap" $(pkg-config --cflags --libs x11 xtst)
tap() { DISPLAY="$program_display" "$out/tools/x_tap" "$1" "$2"; }

pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A display for each: without a window manager the peer's full-screen window would cover the
# program's and take its taps.
free_display() {
    local n=90
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    echo "$n"
}
start_display() {
    Xvfb ":$1" -screen 0 1920x1080x24 -nolisten tcp >"$out/xvfb-$1.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$1" ] && return 0; sleep 0.1; done
    echo "Xvfb :$1 did not start" >&2
    exit 1
}
n="$(free_display)"
start_display "$n"
program_display=":$n"
n="$(free_display)"
start_display "$n"
peer_display=":$n"

# The program's own home, folders and session bus, as the tests give it.
home="$out/home"
mkdir -p "$home/.config" "$home/.local/share" "$home/.cache"
export GSETTINGS_BACKEND=memory GIO_USE_VFS=local XDG_RUNTIME_DIR="$out/runtime"
if ! bwrap --ro-bind / / --dev /dev /bin/true 2>/dev/null; then
    echo "No bubblewrap sandbox here: the web pages run without it." >&2
    export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
fi
bus="$(dbus-daemon --session --fork --print-address=1 --print-pid=1)"
export DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p <<<"$bus")"
pids+=("$(sed -n 2p <<<"$bus")")

identifier="5A3C9E10-7B2D-4F1A-9C8E-0D1F2A3B4C5D"
previews="$home/Documents/BuilderPreviews"
package="$previews/$identifier.qvpkg"
mkdir -p "$previews"
cp -r "$root/examples/Example.qvpkg" "$package"
cp "$root/examples/Example.rtps" "$previews/$identifier.rtps"
grep -q '"appTimeout" : 120' "$package/settings.json" || { echo "The example names no appTimeout" >&2; exit 1; }
sed -i "s/\"appTimeout\" : 120/\"appTimeout\" : $timeout/" "$package/settings.json"

log="$out/program.log"
DISPLAY="$program_display" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" "$program" -isBuilderPreviewMode YES -builderPreviewPackageURL "file://$package" \
    -qvxAuthToken placeholder -deviceSharedSecretKey placeholder -deviceID placeholder -selectedEnvironment PROD \
    >"$log" 2>&1 &
program_pid=$!
pids+=("$program_pid")

# Everything the program wrote: its output and its console log.
output() { cat "$log" "$home"/Documents/PLNPersistentData/logs/Console* 2>/dev/null || true; }
count() { output | grep -c -- "$1" || true; }
alive() { kill -0 "$program_pid" 2>/dev/null || { echo "The program ended; its output: $log" >&2; exit 1; }; }
# A shopper near the screen: the pointer moves a little, which keeps the display busy without a tap.
nudge() { tap $((960 + RANDOM % 3)) 1070 >/dev/null 2>&1 || true; }

# The preview removes installed attract loops at its start; the clip goes in once it has shown,
# as a download would leave it.
for _ in $(seq 240); do
    alive
    nudge
    if [ "$(count 'Package preview settings ZMM Device Type is empty')" -gt 0 ] \
        && [ "$(count 'First frame of page Home at ')" -gt 0 ]; then break; fi
    sleep 1
done
[ "$(count 'First frame of page Home at ')" -gt 0 ] || { echo "No first frame; see $log" >&2; exit 1; }
mkdir -p "$home/Documents/PLNPersistentData/videos/current"
cp -r "$root/examples/AttractLoop/." "$home/Documents/PLNPersistentData/videos/current/"

DISPLAY="$peer_display" "$out/tools/plain_gtk_player" "$root/examples/AttractLoop/evening-bars.webm" \
    >"$out/peer.log" 2>&1 &
peer_pid=$!
pids+=("$peer_pid")

samples="$out/samples.csv"
echo "minute,program_fds,program_sockets,program_threads,program_rss_kb,peer_fds,peer_sockets,peer_threads,peer_rss_kb,screensavers,program_anon_kb,peer_anon_kb" \
    >"$samples"
# The anonymous part of the resident memory (heap, stacks): under another program's memory pressure
# the kernel takes file pages (code, fonts) back and gives them again, which moves VmRSS alone.
anonymous() { awk '/^RssAnon:/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
figures() {
    local fds sockets threads rss
    fds="$(ls "/proc/$1/fd" 2>/dev/null | wc -l)"
    sockets="$(find "/proc/$1/fd" -lname 'socket:*' 2>/dev/null | wc -l)"
    threads="$(awk '/^Threads:/ {print $2}' "/proc/$1/status" 2>/dev/null)"
    rss="$(awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null)"
    echo "$fds,$sockets,${threads:-0},${rss:-0}"
}
# What a process holds: threads (name, start in clock ticks) and descriptors (what each opens).
holdings() {
    local task fd
    for task in /proc/"$1"/task/*; do
        # The name may hold spaces: the start is the 22nd field after the closing parenthesis.
        echo "thread $(cat "$task/comm" 2>/dev/null) $(sed 's/.*) //' "$task/stat" 2>/dev/null | awk '{print $20}')"
    done | sort
    for fd in /proc/"$1"/fd/*; do
        echo "fd $(readlink "$fd" 2>/dev/null | sed 's/\[[0-9]*\]$/[]/')"
    done | sort | uniq -c
    ps -o pid=,comm= --ppid "$1" | sed 's/^ */child /'
}
mkdir -p "$out/detail"
started="$(date +%s)"
sampler() {
    local minute=0
    while kill -0 "$program_pid" 2>/dev/null; do
        echo "$minute,$(figures "$program_pid"),$(figures "$peer_pid"),$(count showScreenSaver),$(anonymous "$program_pid"),$(anonymous "$peer_pid")" >>"$samples"
        holdings "$program_pid" >"$out/detail/program-$minute.txt"
        minute=$((minute + 1))
        sleep $((started + minute * 60 - $(date +%s) > 0 ? started + minute * 60 - $(date +%s) : 0))
    done
}
sampler &
pids+=($!)

summary() {
    awk -F, -v timeout="$timeout" 'NR > 1 && $1 >= 10 {
        n++; t = $1 / 60
        for (c = 2; c <= 9; c++) {
            if (n == 1 || $c < lo[c]) lo[c] = $c
            if (n == 1 || $c > hi[c]) hi[c] = $c
        }
        st += t; stt += t * t
        sp += $5 / 1024; stp += t * $5 / 1024
        sq += $9 / 1024; stq += t * $9 / 1024
        sa += $11 / 1024; sta += t * $11 / 1024
        sb += $12 / 1024; stb += t * $12 / 1024
        last = $1; spells = $10
    }
    END {
        if (n < 2) { print "Fewer than two samples after the first 10 minutes."; exit }
        d = n * stt - st * st
        printf "samples from minute 10 to %d (%d), appTimeout %d s, %d screensavers in all\n", last, n, timeout, spells
        printf "%-10s %18s %18s %14s %18s %18s\n", "", "descriptors", "of them sockets", "threads", "RSS MB/hour", "anonymous MB/hour"
        printf "%-10s %8d .. %-7d %8d .. %-7d %5d .. %-5d %+18.2f %+18.2f\n", "program", lo[2], hi[2], lo[3], hi[3], lo[4], hi[4], (n * stp - st * sp) / d, (n * sta - st * sa) / d
        printf "%-10s %8d .. %-7d %8d .. %-7d %5d .. %-5d %+18.2f %+18.2f\n", "peer", lo[6], hi[6], lo[7], hi[7], lo[8], hi[8], (n * stq - st * sq) / d, (n * stb - st * sb) / d
    }' "$samples" | tee "$out/summary.txt"
}
trap 'summary; exit 130' INT TERM

# The cycles: the spells alternate long (several time-outs) and short (a few seconds).
long_spells=(4 6 3 8 5)
spell=0
end=$((started + minutes * 60))
while [ "$(date +%s)" -lt "$end" ]; do
    alive
    shown="$(count showScreenSaver)"
    # Nobody comes: the screensaver shows after the time-out.
    deadline=$(($(date +%s) + timeout * 3 + 60))
    while [ "$(count showScreenSaver)" -le "$shown" ]; do
        alive
        [ "$(date +%s)" -lt "$deadline" ] || { echo "No screensaver after $((timeout * 3 + 60)) s; see $log" >&2; exit 1; }
        sleep 1
    done
    if ((spell % 2)); then
        sleep 5
    else
        sleep $((long_spells[(spell / 2) % ${#long_spells[@]}] * timeout + 3))
    fi
    spell=$((spell + 1))
    # A shopper taps the screensaver, then the landing page a few times.
    landing="$(count showLandingContent)"
    tap 960 540
    for _ in $(seq 30); do [ "$(count showLandingContent)" -gt "$landing" ] && break; sleep 1; done
    for place in "700 500" "1200 600" "960 300"; do
        sleep 3
        tap $place
    done
    [ "$(date +%s)" -lt "$end" ] || break
done
summary

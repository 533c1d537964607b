#!/usr/bin/env bash
# Builds the Debian package (Release, `cpack -G DEB`) and tries it as a store computer meets it: in a
# fresh Debian 12 root (debootstrap), `apt-get install ./<package>.deb` pulls its dependencies; a
# user starts `vitrane` from another folder under Xvfb, in builder preview with the installed
# example package, until its first frame; the user service keeps it running under the user's own
# service manager through kills and a hang (section 6b); then `apt-get remove` must leave none of
# its files and `apt-get purge` takes the group its postinst made.
# Checks on the way: no "unable to find bundle" line, TamselKit and Enveloq loaded from the
# program's Frameworks folder, only $ORIGIN-relative run paths in the installed binaries, the
# frameworks exporting only their own names, the serial number's udev rule and group installed
# (in a root without udev), no lintian error. WebKit's sandbox is never turned off: where the root
# cannot make one, the program must show its pages without web content and say why, once. After
# every start and restart (the first one, kill -9, kill -STOP, the kiosk session's) the output is
# read back and must hold the landing page: its own colours where the page puts them. At its end,
# after a pass or a failure, nothing of the run may be left on the host: no mount, cgroup, process
# or the root itself (its logs stay in the build folder). The figures of the run (package
# size, installed size, packages pulled, install time, first frame, lintian warnings, the service's
# restart times) are appended to a results file.
#
#   scripts/package-test.sh [--jobs N] [--build DIR] [--base DIR] [--root DIR] [--keep] [--cores LIST]
#                           [--results FILE]
#
# --jobs N       parallel build jobs (default: the number of cores)
# --build DIR    the Release build folder (default build/package)
# --base DIR     copies this bootstrapped root (made by an earlier run with --keep-base) instead of
#                running debootstrap; the copy is what the run changes
# --keep-base DIR  keeps a pristine copy of the freshly bootstrapped root there for later --base runs
# --root DIR     where to make the root (default: a new folder /var/tmp/vitrane-package-root.XXXXXX)
# --keep         leaves the root in place afterwards (default: removed)
# --cores LIST   pins the build and the root's commands to these cores (taskset list)
# --results FILE appends one line of figures (default build/package-test-results.txt)
#
# Needs root (debootstrap, chroot and mounts), network access to the Debian mirror, and the build's
# packages (scripts/install-deps.sh). lintian is installed when missing.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
build="$repo/build/package"
base=""
keep_base=""
target=""
keep=0
cores=""
results="$repo/build/package-test-results.txt"
while (($#)); do
  case "$1" in
  --jobs) jobs="${2:?}"; shift 2 ;;
  --build) build="${2:?}"; shift 2 ;;
  --base) base="${2:?}"; shift 2 ;;
  --keep-base) keep_base="${2:?}"; shift 2 ;;
  --root) target="${2:?}"; shift 2 ;;
  --keep) keep=1; shift ;;
  --cores) cores="${2:?}"; shift 2 ;;
  --results) results="${2:?}"; shift 2 ;;
  *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

if [ "$(id -u)" -ne 0 ]; then
  echo "package-test: needs root (debootstrap, chroot and mounts)" >&2
  exit 2
fi
for tool in debootstrap lintian; do
  if ! command -v "$tool" >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$tool" >/dev/null
  fi
done
pin=()
[ -n "$cores" ] && pin=(taskset -c "$cores")
# The run's logs and screen grabs, in the build folder (nothing beside the root on the host).
logs="$build/package-test-logs"
rm -rf "$logs"
mkdir -p "$logs"
failures=()
fail() {
  echo "package-test: FAILED: $*" >&2
  failures+=("$*")
}
say() { echo "package-test: $*"; }

# 1. The package, from a Release build installed into /usr. Only the program and what it loads are
# built (cpack would otherwise build every target first); linked with Debian's own hardening of
# the link (read-only relocations, bound at start).
bash "$repo/scripts/install-deps.sh"
export CCACHE_BASEDIR="$repo" CCACHE_NOHASHDIR=1
start=$(date +%s)
"${pin[@]}" cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVITRANE_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro -Wl,-z,now" "-DCMAKE_SHARED_LINKER_FLAGS=-Wl,-z,relro -Wl,-z,now" >/dev/null
"${pin[@]}" cmake --build "$build" -j "$jobs" --target vitrane
rm -f "$build"/vitrane_*.deb
(cd "$build" && "${pin[@]}" cpack -G DEB >"$build/cpack.log" 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
build_seconds=$(($(date +%s) - start))
package="$(ls "$build"/vitrane_*.deb)"
package_size=$(stat -c %s "$package")
installed_kb="$(dpkg-deb -f "$package" Installed-Size)"
say "$(basename "$package"): $((package_size / 1024)) KiB, $installed_kb KiB installed, built in ${build_seconds}s"
say "Depends: $(dpkg-deb -f "$package" Depends)"

# 2. lintian: no error; the warnings are listed.
lintian_log="$build/lintian.txt"
lintian --tag-display-limit 0 "$package" >"$lintian_log" 2>&1 || true
lintian_errors="$(grep -c '^E: ' "$lintian_log" || true)"
lintian_warnings="$(grep '^W: ' "$lintian_log" | sed -E 's/^W: [^ ]+: //' | tr '\n' ';' || true)"
((lintian_errors == 0)) || { cat "$lintian_log" >&2; fail "lintian reports $lintian_errors errors"; }
say "lintian: $lintian_errors errors, warnings: ${lintian_warnings:-none}"

# 3. A fresh Debian 12 root, mounted as fresh-root-test.sh mounts its own.
[ -n "$target" ] || target="$(mktemp -d /var/tmp/vitrane-package-root.XXXXXX)"
mkdir -p "$target"
# Filled by mount_root_filesystems; the cleanup unmounts every mount below the root, these among them.
# shellcheck disable=SC2034
mounted=()
passed=0
# The cgroups made for the user's service manager (6b).
service_cgroups=()
# Processes of the run: those inside the root, and those in its cgroups.
run_processes() {
  local process cgroup
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/root" 2>/dev/null)" = "$target" ] && echo "${process#/proc/}"
  done
  for cgroup in "${service_cgroups[@]}"; do
    [ -d "$cgroup" ] && find "$cgroup" -name cgroup.procs -exec cat {} + 2>/dev/null
  done
}
# Mount points below the root, deepest first: ours and those its programs made (the document
# portal's FUSE mount in the user's runtime folder).
root_mounts() {
  findmnt -rn -o TARGET | grep -F "$target/" | awk '{ print length, $0 }' | sort -rn | cut -d' ' -f2- || true
}
cleanup() {
  local status=$? mount cgroup left=()
  trap - EXIT
  set +e
  # Every process of the run ends before its mounts and cgroups go.
  for _ in $(seq 50); do
    mapfile -t processes < <(run_processes | sort -u)
    ((${#processes[@]})) || break
    kill -KILL "${processes[@]}" 2>/dev/null || true
    sleep 0.2
  done
  for _ in $(seq 40); do
    mapfile -t mounts < <(root_mounts)
    ((${#mounts[@]})) || break
    for mount in "${mounts[@]}"; do umount -l "$mount" 2>/dev/null || true; done
    sleep 0.25
  done
  for cgroup in "${service_cgroups[@]}"; do
    [ -d "$cgroup" ] && find "$cgroup" -depth -type d -exec rmdir {} + 2>/dev/null
  done
  if ((!keep)); then
    rm -rf --one-file-system "$target"
  fi
  # What is left on the host, after a pass as after a failure.
  mapfile -t processes < <(run_processes | sort -u)
  ((${#processes[@]})) && left+=("processes ${processes[*]}")
  mapfile -t mounts < <(root_mounts)
  ((${#mounts[@]})) && left+=("mounts ${mounts[*]}")
  for cgroup in "${service_cgroups[@]}"; do
    [ -d "$cgroup" ] && left+=("cgroup $cgroup")
  done
  ((!keep)) && [ -e "$target" ] && left+=("the root $target")
  if ((${#left[@]})); then
    echo "package-test: FAILED: left on the host: ${left[*]}" >&2
    exit 1
  fi
  local what="mounts, cgroups, processes"
  ((keep)) || what+=", the root"
  echo "package-test: nothing of the run is left on the host ($what)"
  ((status == 0 && passed)) && echo "package-test: passed"
  exit "$status"
}
trap cleanup EXIT
start=$(date +%s)
if [ -n "$base" ]; then
  [ -f "$base/.vitrane-debootstrap" ] || { echo "package-test: $base is no bootstrapped root" >&2; exit 2; }
  cp -a "$base/." "$target/"
else
  debootstrap bookworm "$target" http://deb.debian.org/debian >"$logs/debootstrap.log" 2>&1 ||
    { tail -20 "$logs/debootstrap.log" >&2; exit 1; }
  cat >"$target/etc/apt/sources.list" <<'LIST'
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
LIST
  cp /etc/resolv.conf "$target/etc/resolv.conf"
  touch "$target/.vitrane-debootstrap"
  if [ -n "$keep_base" ]; then
    rm -rf --one-file-system "$keep_base"
    mkdir -p "$keep_base"
    cp -a "$target/." "$keep_base/"
  fi
fi
# A folder made by mktemp is the user's alone; a root is everyone's to enter.
chmod 755 "$target"
root_seconds=$(($(date +%s) - start))
base_packages="$(chroot "$target" dpkg-query -W | wc -l)"
say "root: $base_packages packages, ${root_seconds}s"
. "$repo/scripts/root-mounts.sh"
mount_root_filesystems
in_root() {
  env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 TERM=dumb \
    DEBIAN_FRONTEND=noninteractive "${pin[@]}" chroot "$target" "$@"
}

# 4. apt-get installs the package and pulls what it needs.
cp "$package" "$target/tmp/"
in_root apt-get update -qq >/dev/null
start=$(date +%s)
in_root apt-get install -y -q "./tmp/$(basename "$package")" >"$logs/install.log" 2>&1 ||
  { tail -30 "$logs/install.log" >&2; exit 1; }
install_seconds=$(($(date +%s) - start))
pulled=$(($(in_root dpkg-query -W | wc -l) - base_packages))
say "installed with $pulled packages in ${install_seconds}s"
mapfile -t package_files < <(in_root dpkg-query -L vitrane)
# The serial number's udev rule and the group it opens the number to, made by the postinst in a
# root where no udev runs.
[ -f "$target/lib/udev/rules.d/70-vitrane-serial.rules" ] || fail "no udev rule for the serial number"
in_root getent group vitrane >/dev/null || fail "the postinst made no group vitrane"

# 5. The installed binaries: run paths relative to themselves only, the frameworks needed, the
# frameworks' exports their own names alone.
program_file=/usr/lib/vitrane/vitrane
[ "$(readlink -f "$target/usr/bin/vitrane")" = "$target$program_file" ] || fail "/usr/bin/vitrane is not the program"
for file in "${package_files[@]}"; do
  [ -f "$target$file" ] && [ ! -L "$target$file" ] || continue
  [ "$(head -c 4 "$target$file" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ] || continue # ELF
  while read -r path; do
    IFS=: read -ra entries <<<"$path"
    for entry in "${entries[@]}"; do
      [[ "$entry" == '$ORIGIN'* ]] || fail "$file: run path $entry is not relative to \$ORIGIN"
    done
  done < <(readelf -d "$target$file" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p')
done
needed="$(readelf -d "$target$program_file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')"
for library in libtamselkit.so.1 libenveloq.so.1 libplatform.so; do
  [[ " $needed" == *" $library "* ]] || fail "the program does not need $library (needs: $needed)"
done
bash "$repo/frameworks/tamselkit/tests/check-exports.sh" "$target/usr/lib/vitrane/Frameworks/libtamselkit.so.1" ||
  fail "TamselKit's exports"
bash "$repo/frameworks/enveloq/tests/check-exports.sh" "$target/usr/lib/vitrane/Frameworks/libenveloq.so.1" ||
  fail "Enveloq's exports"

# Whether a screen grab (grim's PPM or Xvfb's XWD screen file) holds the landing page: says where.
page_on_output() {
  python3 - "$1" <<'PY'
import struct, sys
# The landing page's own colours at places it puts them, from its corner (the example's Home at its
# 1000 x 800 points): the faces of its buttons, its picture's sun and hill, the placeholder of its
# missing picture, its banner, its background's gradient at the top, the middle and the bottom, and
# the edges of one button.
POINTS = [
    ("Show the details", 540, 281, (242, 166, 90)), ("Francais", 750, 281, (255, 255, 255)),
    ("Cards", 532, 346, (232, 226, 240)), ("Kinds", 616, 346, (232, 226, 240)),
    ("About", 700, 346, (232, 226, 240)), ("Web site", 785, 346, (232, 226, 240)),
    ("placeholder", 60, 491, (229, 229, 234)), ("sun", 355, 291, (255, 228, 150)),
    ("hill", 100, 416, (28, 48, 42)), ("banner", 60, 604, (242, 166, 90)),
    ("background top", 20, 16, (28, 42, 78)), ("background middle", 940, 436, (61, 44, 86)),
    ("background bottom", 940, 786, (89, 46, 92)),
    # The edges of the first button's face: the page to a pixel or two.
    ("Show the details, left", 530, 281, (242, 166, 90)), ("left of it", 525, 281, (49, 43, 83)),
    ("Show the details, top", 540, 268, (242, 166, 90)), ("above it", 540, 263, (48, 43, 83)),
    ("Show the details, bottom", 540, 310, (242, 166, 90)), ("below it", 540, 315, (52, 44, 84)),
]
TOLERANCE = 12

def read(path):
    data = open(path, "rb").read()
    if data[:2] == b"P6":  # grim: P6, width height, 255
        fields, at = [], 2
        while len(fields) < 3:
            while data[at:at + 1].isspace():
                at += 1
            end = at
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(int(data[at:end]))
            at = end
        width, height = fields[0], fields[1]
        return width, height, 3, width * 3, data[at + 1:], (0, 1, 2)
    # Xvfb's screen file (-fbdir): XWD, 32 bits a pixel, least significant byte first
    header = struct.unpack(">25I", data[:100])
    size, width, height, bits, stride, colours = header[0], header[4], header[5], header[11], header[12], header[19]
    if bits != 32 or header[7] != 0:
        sys.exit(f"{path}: an XWD file of {bits} bits a pixel, byte order {header[7]}")
    return width, height, 4, stride, data[size + colours * 12:], (2, 1, 0)

def main(path):
    width, height, step, stride, pixels, order = read(path)
    def colour(x, y):
        at = y * stride + x * step
        return tuple(pixels[at + i] for i in order)
    def near(a, b):
        return all(abs(p - q) <= TOLERANCE for p, q in zip(a, b))
    best = None
    tried = set()
    # Corners where a button's face or the banner would put its colour; of those where every colour
    # of the page on the output holds, the one where they are nearest.
    for anchor in (POINTS[0], POINTS[9]):
        wanted = bytes(anchor[3][i] for i in order)
        for y in range(height):
            row = pixels[y * stride:y * stride + width * step]
            at = row.find(wanted)
            while at >= 0:
                if at % step == 0:
                    corner = (at // step - anchor[1], y - anchor[2])
                    if corner not in tried:
                        tried.add(corner)
                        on = [p for p in POINTS if 0 <= corner[0] + p[1] < width and 0 <= corner[1] + p[2] < height]
                        seen = [colour(corner[0] + p[1], corner[1] + p[2]) for p in on]
                        if len(on) * 2 >= len(POINTS) and all(near(c, p[3]) for c, p in zip(seen, on)):
                            distance = sum(abs(a - b) for c, p in zip(seen, on) for a, b in zip(c, p[3]))
                            if not best or (-len(on), distance) < (-best[1], best[2]):
                                best = (corner, len(on), distance)
                at = row.find(wanted, at + 1)
    if not best:
        print(f"the page is not on the output ({width} x {height}): no place holds its colours")
        return 1
    (x, y), held, _ = best
    print(f"the page at ({x}, {y}) on the {width} x {height} output, {held} of its {len(POINTS)} colours there")
    return 0

sys.exit(main(sys.argv[1]))
PY
}
# Waits until the X screen in the file `$1` holds the page (at most $3 s), keeping the last grab as
# "$logs/$2.xwd"; fails saying what the output held.
wait_for_page() {
  local said end=$(($(date +%s) + $3))
  while :; do
    cp "$1" "$logs/$2.xwd" 2>/dev/null || true
    if said="$(page_on_output "$logs/$2.xwd" 2>&1)"; then
      say "$2: $said"
      return 0
    fi
    (($(date +%s) < end)) || break
    sleep 1
  done
  fail "$2: $said"
}

# 6. A user starts the program from another folder, in builder preview with the installed example
# package, on a private X display and session bus (the test's own tools, installed after the
# package so that they pull nothing the package needs).
in_root apt-get install -y -q --no-install-recommends xvfb xauth dbus grim >"$logs/tools.log" 2>&1 ||
  { tail -30 "$logs/tools.log" >&2; exit 1; }
in_root useradd -m -s /bin/sh kiosk
user="$(in_root id -u kiosk):$(in_root id -g kiosk)"
identifier="$(sed -n 's/.*"identifier" *: *"\([^"]*\)".*/\1/p' "$target/usr/share/vitrane/examples/Example.qvpkg/manifest.json" | head -1)"
[ -n "$identifier" ] || { echo "package-test: no identifier in the installed example" >&2; exit 1; }
cat >"$target/tmp/run-program.sh" <<'RUN'
#!/bin/sh
# Run as the user: the builder's copy of the example, placeholder credentials in the user's
# settings file (never on the command line), then the program from a folder of its own.
set -eu
identifier="$1"
previews="$HOME/Documents/BuilderPreviews"
mkdir -p "$previews" "$HOME/.config/vitrane/defaults" "$HOME/elsewhere"
cp -r /usr/share/vitrane/examples/Example.qvpkg "$previews/$identifier.qvpkg"
cp /usr/share/vitrane/examples/Example.rtps "$previews/$identifier.rtps"
umask 077
printf '{"qvxAuthToken":"placeholder","deviceSharedSecretKey":"placeholder","deviceID":"placeholder"}' \
  >"$HOME/.config/vitrane/defaults/com.vastel.ozt.VitraneApp.json"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# WebKit's sandbox stays on: in a root that cannot make one (a chroot refuses user namespaces)
# the program shows its pages without web content. The screen is kept in a file (-fbdir) for the
# host to read.
mkdir -p "$HOME/screen"
cd "$HOME/elsewhere"
exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -fbdir $HOME/screen" dbus-run-session -- \
  vitrane -isBuilderPreviewMode YES -builderPreviewPackageURL "file://$previews/$identifier.qvpkg" \
  -selectedEnvironment PROD
RUN
chmod 755 "$target/tmp/run-program.sh"
run_log="$logs/program.log"
start_ns=$(date +%s%N)
setsid env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin HOME=/home/kiosk USER=kiosk LANG=C.UTF-8 \
  XDG_RUNTIME_DIR=/tmp/kiosk-runtime "${pin[@]}" chroot --userspec="$user" "$target" \
  /tmp/run-program.sh "$identifier" >"$run_log" 2>&1 &
session=$!
first_frame=""
for _ in $(seq 1200); do
  first_frame="$(grep -m1 'First frame of page' "$run_log" || true)"
  [ -n "$first_frame" ] && break
  kill -0 "$session" 2>/dev/null || break
  sleep 0.25
done
frame_wall_ms=$((($(date +%s%N) - start_ns) / 1000000))
if [ -n "$first_frame" ]; then
  say "$first_frame (seen ${frame_wall_ms} ms after the start)"
  wait_for_page "$target/home/kiosk/screen/Xvfb_screen0" first-start 30
else
  tail -40 "$run_log" >&2
  fail "no first frame"
fi
# WebKit's sandbox as the user meets it in this root: where bubblewrap cannot make its namespaces
# (a chroot refuses the user namespace), the program says why once and shows no web content; the
# sandbox is never turned off.
if chroot --userspec="$user" "$target" /usr/bin/bwrap --unshare-pid --unshare-uts --unshare-net --unshare-ipc \
  --ro-bind / / --dev /dev --proc /proc --tmpfs /tmp -- /bin/true 2>"$logs/bwrap.log"; then
  sandbox="the web sandbox starts in this root"
  expected_reasons=0
else
  sandbox="no web sandbox in this root ($(tail -1 "$logs/bwrap.log"))"
  expected_reasons=1
fi
reasons="$(grep -c 'No web content is shown: ' "$run_log" || true)"
say "$sandbox; the program said why $reasons times: $(grep -m1 'No web content is shown: ' "$run_log" || true)"
((reasons == expected_reasons)) || fail "the program said $reasons times that no web content is shown ($sandbox)"
! grep -q 'WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS' "$target/tmp/run-program.sh" || fail "the sandbox is turned off"
grep -h 'Failed to fully launch\|readPIDFromPeer' "$run_log" && fail "WebKit could not start its processes"
# The frameworks the running program has loaded, and from where.
program_pid=""
for process in /proc/[0-9]*; do
  if [ "$(readlink "$process/root" 2>/dev/null)" = "$target" ] &&
    [ "$(readlink "$process/exe" 2>/dev/null)" = "$target$program_file" ]; then
    program_pid="${process#/proc/}"
  fi
done
if [ -n "$program_pid" ]; then
  for library in libtamselkit.so.1 libenveloq.so.1; do
    grep -q "/usr/lib/vitrane/Frameworks/$library" "/proc/$program_pid/maps" ||
      fail "$library is not loaded from the program's Frameworks folder"
  done
else
  fail "no running program found"
fi
kill -TERM -- "-$session" 2>/dev/null || true
for _ in $(seq 40); do kill -0 "$session" 2>/dev/null || break; sleep 0.25; done
kill -KILL -- "-$session" 2>/dev/null || true
wait "$session" 2>/dev/null || true
console_logs="$(find "$target/home/kiosk" -name 'Console.log' 2>/dev/null || true)"
if grep -h "unable to find bundle" "$run_log" $console_logs 2>/dev/null; then
  fail "a resource bundle was not found"
fi

# 6b. The user service, under a user service manager of the user's own: the kiosk user's systemd
# --user in the root (a mount namespace of its own makes the root look booted with systemd, and
# cgroups of its own, owned by the user, are the manager's), the program started by
# vitrane.service in builder preview (named in the user's settings: the service passes no
# arguments) on an Xvfb display. kill -9: ready again within 10 s (ready is the first frame);
# kill -STOP: the watchdog ends it and it is ready again; 20 kills in a row, in the start and
# after it: no process of an earlier run left, no temporary file of a write cut short, every
# setting kept; at the end `systemctl --user stop` ends it cleanly.
cat >"$target/tmp/service-test.sh" <<'RUN'
#!/bin/sh
# Run as the user, with HOME and XDG_RUNTIME_DIR set; the builder's copy of the example is where
# run-program.sh left it. Says "FAIL: ..." for each failed check; the figures as "figure: ...".
set -u
identifier="$1"
display=:7
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
umask 077
settings="$HOME/.config/vitrane/defaults/com.vastel.ozt.VitraneApp.json"
kept='"deviceID":"placeholder" "isBuilderPreviewMode":true "selectedEnvironment":"PROD"'
mkdir -p "$(dirname "$settings")"
printf '{"qvxAuthToken":"placeholder","deviceSharedSecretKey":"placeholder","deviceID":"placeholder","isBuilderPreviewMode":true,"builderPreviewPackageURL":"file://%s","selectedEnvironment":"PROD"}' \
  "$HOME/Documents/BuilderPreviews/$identifier.qvpkg" >"$settings"
# The test's drop-in: the program's streams into a file (no journal here); WebKit's sandbox as the
# unit has it. The display reaches the service as a
# desktop session gives it: imported into the user manager's environment (below), where the
# services D-Bus starts for the program (the desktop portal among them) find it too.
output="$HOME/service-output.txt"
: >"$output"
mkdir -p "$HOME/.config/systemd/user/vitrane.service.d"
{
  echo "[Service]"
  echo "StandardOutput=append:$output"
  echo "StandardError=inherit"
} >"$HOME/.config/systemd/user/vitrane.service.d/test.conf"

# The output after a start, as the shopper sees it, for the host to read (no Python in this root):
# the X server's screen file, or cage's output once the kiosk session runs. The host's word on a
# grab ("page", or what the output held instead) comes back in a file beside it.
mkdir -p "$HOME/screen" "$HOME/grabs"
socket=""
verdict() {
  rm -f "$HOME/grabs/$1.verdict"
  : >"$HOME/grabs/$1.taken"
  for _ in $(seq 600); do
    [ -s "$HOME/grabs/$1.verdict" ] && break
    sleep 0.1
  done
  cat "$HOME/grabs/$1.verdict" 2>/dev/null
}
# Grabs the output until the host finds the page on it, for at most 20 s after READY=1; leaves the
# host's last word in $said.
grab() {
  since=$(date +%s)
  while :; do
    if [ -n "$socket" ]; then
      WAYLAND_DISPLAY="$socket" grim -t ppm "$HOME/grabs/$1.ppm" || fail "no screenshot of cage's output ($1)"
    else
      cp "$HOME/screen/Xvfb_screen0" "$HOME/grabs/$1.xwd" || fail "no copy of the X screen ($1)"
    fi
    said="$(verdict "$1")"
    [ "$said" = page ] || [ $(($(date +%s) - since)) -ge 20 ] && break
    sleep 1
  done
}
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp -fbdir "$HOME/screen" >/dev/null 2>&1 &
xvfb=$!
/lib/systemd/systemd --user >"$HOME/manager.log" 2>&1 &
manager=$!
trap 'systemctl --user stop vitrane.service 2>/dev/null; kill $manager $xvfb 2>/dev/null; wait' EXIT
for _ in $(seq 150); do
  state="$(systemctl --user is-system-running 2>/dev/null || true)"
  if [ "$state" = running ] || [ "$state" = degraded ]; then break; fi
  sleep 0.2
done
DISPLAY="$display" systemctl --user import-environment DISPLAY
unit="$(systemctl --user show -p FragmentPath --value vitrane.service)"
[ -n "$unit" ] || { fail "the user's service manager does not find vitrane.service ($state)"; exit 1; }
said="$(systemd-analyze --user verify --man=no "$unit" 2>&1)" && [ -z "$said" ] || fail "systemd-analyze verify: $said"
watchdog_s="$(sed -n 's/^WatchdogSec=//p' "$unit")"
restart_s="$(sed -n 's/^RestartSec=//p' "$unit")"

main_pid() { systemctl --user show -p MainPID --value vitrane.service; }
# Waits until the service is active (READY=1: the first frame) with a main process other than $1,
# for at most $2 ms; prints the milliseconds it took.
wait_ready() {
  waited=$(date +%s%N)
  while [ "$(ms_since "$waited")" -lt "$2" ]; do
    pid="$(main_pid)"
    if [ "$(systemctl --user is-active vitrane.service)" = active ] && [ "$pid" != 0 ] && [ "$pid" != "$1" ]; then
      ms_since "$waited"
      return 0
    fi
    sleep 0.05
  done
  return 1
}
# Waits at most $2 ms for a main process other than $1 (the service restarting, not yet ready).
wait_started() {
  waited=$(date +%s%N)
  while [ "$(ms_since "$waited")" -lt "$2" ]; do
    pid="$(main_pid)"
    if [ "$pid" != 0 ] && [ "$pid" != "$1" ]; then return 0; fi
    sleep 0.02
  done
  return 1
}

systemctl --user start --no-block vitrane.service
if first="$(wait_ready 0 180000)"; then echo "figure: first start ready in ${first} ms"; else fail "the service never became ready"; exit 1; fi
grab 1-service-start

pid="$(main_pid)"
kill -KILL "$pid"
if back="$(wait_ready "$pid" 60000)"; then
  echo "figure: kill -9, ready again in ${back} ms"
  [ "$back" -le 10000 ] || fail "not ready again within 10 s of kill -9 (${back} ms)"
  grab 2-kill-9
else
  fail "not ready again within a minute of kill -9"
fi

pid="$(main_pid)"
kill -STOP "$pid"
limit=$(((watchdog_s + restart_s) * 1000 + 10000))
if back="$(wait_ready "$pid" "$limit")"; then
  echo "figure: kill -STOP, ready again in ${back} ms (WatchdogSec=${watchdog_s}, RestartSec=${restart_s})"
  grab 3-kill-stop
else
  fail "a stopped program was not replaced within WatchdogSec and RestartSec (+10 s to start)"
fi

# 20 kills in a row: odd ones as soon as a new program runs (in its start), even ones once ready.
rounds=0
while [ $rounds -lt 20 ]; do
  rounds=$((rounds + 1))
  pid="$(main_pid)"
  kill -KILL "$pid" 2>/dev/null
  if [ $((rounds % 2)) = 1 ]; then
    wait_started "$pid" 30000 || { fail "no new program after kill $rounds"; break; }
  else
    wait_ready "$pid" 60000 >/dev/null || { fail "not ready again after kill $rounds"; break; }
  fi
done
wait_ready none 60000 >/dev/null || fail "not ready after the kills"
grab 4-after-20-kills
main="$(main_pid)"
# No process of an earlier run: every program and web process of the user descends from the
# current program.
for process in $(pgrep -u "$(id -u)" -f '(/vitrane$|WebKit)'); do
  ancestor="$process"
  while [ "$ancestor" -gt 1 ] && [ "$ancestor" != "$main" ]; do
    ancestor="$(awk '{print $4}' "/proc/$ancestor/stat" 2>/dev/null || echo 1)"
  done
  [ "$ancestor" = "$main" ] || fail "process $process ($(tr '\0' ' ' <"/proc/$process/cmdline" 2>/dev/null)) is left of an earlier run"
done
left="$(find "$HOME" -name '*.tmp-*' 2>/dev/null)"
[ -z "$left" ] || fail "temporary files left: $left"
corrupt="$(find "$HOME" -name '*.corrupt-*' 2>/dev/null)"
[ -z "$corrupt" ] || fail "settings set aside as corrupt: $corrupt"
for setting in $kept; do
  grep -qF "$setting" "$settings" || fail "the setting $setting was lost"
done
unclean="$(grep -c 'The last run ended uncleanly' "$output" || true)"
[ "$unclean" -ge 2 ] || fail "the restarts did not say the last run ended uncleanly ($unclean times)"
echo "figure: $rounds kills in a row, $unclean starts said the last run ended uncleanly"

restarts="$(systemctl --user show -p NRestarts --value vitrane.service)"
echo "figure: the manager counts $restarts restarts"
[ "$restarts" -ge 22 ] || fail "the manager counts fewer restarts ($restarts) than kills (22)"
systemctl --user stop vitrane.service
grep -q '"state":"ended"' "$HOME/Documents/PLNPersistentData/RunMark.json" ||
  fail "the run mark does not say ended after systemctl stop"

# The Wayland kiosk session, as a display manager starts it from its desktop entry, in a headless
# cage: the session's script hands cage's display to the manager (which has none now) and runs the
# service on it; ready at once, the page on cage's output, started again
# inside the session after a kill, stopped when the session ends.
systemctl --user unset-environment DISPLAY
session="$(sed -n 's/^Exec=//p' /usr/share/wayland-sessions/vitrane-kiosk.desktop)"
# shellcheck disable=SC2086 # the entry's words
set -- $session
[ "${1:-}" = cage ] || fail "the kiosk session does not start cage: $session"
shift
said_before="$(wc -l <"$output")"
# The first socket name taken, as by another compositor of the user's: cage's display is then not
# the default one a client finds by itself, only the one the session hands over.
flock -n "$XDG_RUNTIME_DIR/wayland-0.lock" sleep 100000 &
holder=$!
cage=""
trap 'kill $cage $holder 2>/dev/null; systemctl --user stop vitrane.service 2>/dev/null; kill $manager $xvfb 2>/dev/null; wait' EXIT
# The session on a headless cage: $1 (an option of cage's, or nothing) before the entry's words; the
# bus address as a login session sets it.
start_session() {
  turn="$1"
  shift
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 XDG_SESSION_TYPE=wayland \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus" cage $turn "$@" >>"$HOME/cage.log" 2>&1 &
  cage=$!
  socket=""
  if kiosk="$(wait_ready none 60000)"; then
    echo "figure: kiosk session${turn:+ (cage $turn)}, ready in ${kiosk} ms"
    [ "$kiosk" -le 10000 ] || fail "the kiosk session's program was not ready within 10 s (${kiosk} ms)"
  else
    fail "the kiosk session's program never became ready"
    tail -5 "$HOME/cage.log"
  fi
  for candidate in "$XDG_RUNTIME_DIR"/wayland-*; do
    if [ -S "$candidate" ]; then socket="${candidate##*/}"; break; fi
  done
}
# The session's end: the display manager's signal to the session's processes.
end_session() {
  kill -TERM $(pgrep -u "$(id -u)" -f vitrane-kiosk-session) "$cage" 2>/dev/null
  stopped=""
  for _ in $(seq 100); do
    state="$(systemctl --user is-active vitrane.service)"
    if [ "$state" = inactive ] || [ "$state" = failed ]; then stopped=yes; break; fi
    sleep 0.1
  done
  for _ in $(seq 50); do kill -0 "$cage" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$cage" 2>/dev/null
  wait "$cage" 2>/dev/null
  cage=""
}
# First as the kiosk session starts it (cage -d). Headless, that cage may not show the page: a
# window that fills the output can be scanned out rather than drawn, on an output with no screen to
# scan it to. Then, and only then, the session runs again with cage's output turned (-r), which
# draws it, and says so.
start_session "" "$@"
grab 5-kiosk-session
if [ "$said" = page ]; then
  echo "figure: cage -d, as the kiosk session starts it: its headless output holds the page"
else
  echo "figure: cage -d, as the kiosk session starts it: its headless output does not hold the page (${said:-no word from the host}); the kiosk session is checked under cage -r (the output turned), as no test here can tell a scanned-out window from a page not drawn"
  mv "$HOME/grabs/5-kiosk-session.ppm" "$HOME/grabs/cage-d.ppm"
  end_session
  [ -n "$stopped" ] || fail "the service still runs after the kiosk session ended ($state)"
  start_session -r "$@"
  grab 5-kiosk-session
fi
[ "$socket" = wayland-1 ] || fail "cage's display is $socket, not the next free one"
pid="$(main_pid)"
environment="$([ "$pid" != 0 ] && tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null)"
echo "$environment" | grep -qx "WAYLAND_DISPLAY=$socket" || fail "the kiosk session's program is not on cage's display ($socket)"
# (cage's own Xwayland display it may have; the earlier session's it must not)
! echo "$environment" | grep -qx "DISPLAY=$display" || fail "the kiosk session's program kept the earlier X display"
portal="$(tail -n +"$((said_before + 1))" "$output" | grep -i 'portal' || true)"
[ -z "$portal" ] || fail "the kiosk session's program waited for the desktop portal: $portal"
kill -KILL "$pid"
if back="$(wait_ready "$pid" 60000)"; then
  echo "figure: kiosk session, kill -9, ready again in ${back} ms"
  [ "$back" -le 10000 ] || fail "the kiosk session's program was not ready again within 10 s of kill -9 (${back} ms)"
  grab 6-kiosk-kill-9
else
  fail "the kiosk session's program was not started again after kill -9"
fi
kill -0 "$cage" 2>/dev/null || fail "the kiosk session ended with its program"
end_session
[ -n "$stopped" ] || fail "the service still runs after the kiosk session ended ($state)"
! systemctl --user show-environment | grep -q '^WAYLAND_DISPLAY=' ||
  fail "the ended session's display stays in the manager's environment"
exit $((failures > 0))
RUN
chmod 755 "$target/tmp/service-test.sh"
service_log="$logs/service.log"
service_cgroups=()
# The named systemd hierarchy (cgroup v1) and the unified one, wherever this system mounts them.
for hierarchy in /sys/fs/cgroup/systemd /sys/fs/cgroup/unified /sys/fs/cgroup; do
  if [ -f "$hierarchy/cgroup.procs" ] &&
    { [ "$hierarchy" != /sys/fs/cgroup ] || [ "$(stat -f -c %T /sys/fs/cgroup)" = cgroup2fs ]; }; then
    mkdir -p "$hierarchy/vitrane-package-test"
    chown -R "$user" "$hierarchy/vitrane-package-test"
    service_cgroups+=("$hierarchy/vitrane-package-test")
  fi
done
unshare --mount --propagation private -- env target="$target" user="$user" cgroups="${service_cgroups[*]}" \
  identifier="$identifier" "${pin[@]}" bash -c '
    mkdir -p "$target/run/systemd"
    mount -t tmpfs -o mode=755 tmpfs "$target/run/systemd"
    mkdir "$target/run/systemd/system"
    for cgroup in $cgroups; do echo $$ >"$cgroup/cgroup.procs"; done
    exec chroot --userspec="$user" "$target" env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin \
      HOME=/home/kiosk USER=kiosk LANG=C.UTF-8 XDG_RUNTIME_DIR=/tmp/kiosk-service /tmp/service-test.sh "$identifier"' \
  >"$service_log" 2>&1 &
service_test=$!
# Meanwhile the host reads the grabs the test asks about (there is no Python in the root).
grabs="$target/home/kiosk/grabs"
while kill -0 "$service_test" 2>/dev/null; do
  for taken in "$grabs"/*.taken; do
    [ -f "$taken" ] || continue
    name="${taken%.taken}"
    rm -f "$taken"
    shot="$name.ppm"
    [ -f "$name.xwd" ] && shot="$name.xwd"
    if said="$(page_on_output "$shot" 2>&1)"; then echo page; else echo "$said"; fi >"$name.verdict.new"
    mv "$name.verdict.new" "$name.verdict"
  done
  sleep 0.2
done
wait "$service_test" || true
while read -r line; do fail "service: $line"; done < <(sed -n 's/^FAIL: //p' "$service_log")
sed -n 's/^figure: /service: /p' "$service_log" | while read -r line; do say "$line"; done
grep -q '^figure: 20 kills' "$service_log" || { tail -30 "$service_log" >&2; fail "the service test did not finish"; }
service_figures="$(sed -n 's/^figure: //p' "$service_log" | tr '\n' ';')"
# After every start and restart the output held the page: the X screen after the service's first
# start, kill -9, kill -STOP and the 20 kills, cage's output after the kiosk session's start (which
# restarts the service) and its kill -9.
for name in 1-service-start.xwd 2-kill-9.xwd 3-kill-stop.xwd 4-after-20-kills.xwd 5-kiosk-session.ppm \
  6-kiosk-kill-9.ppm; do
  if [ ! -f "$grabs/$name" ]; then
    fail "service: no screen grab $name"
  elif said="$(page_on_output "$grabs/$name" 2>&1)"; then
    say "service: $name: $said"
  else
    fail "service: $name: $said"
  fi
  [ -f "$grabs/$name" ] && cp "$grabs/$name" "$logs/"
done
[ -f "$grabs/cage-d.ppm" ] && cp "$grabs/cage-d.ppm" "$logs/"

# 7. apt-get remove leaves none of the package's files.
in_root apt-get remove -y -q vitrane >"$logs/remove.log" 2>&1 || { tail -30 "$logs/remove.log" >&2; exit 1; }
left=()
for file in "${package_files[@]}"; do
  case "$file" in
  /. | /lib | /lib/udev | /lib/udev/rules.d | \
    /usr | /usr/bin | /usr/lib | /usr/share | /usr/share/applications | /usr/share/doc | /usr/share/icons | \
    /usr/share/icons/hicolor | /usr/share/icons/hicolor/144x144 | /usr/share/icons/hicolor/144x144/apps | \
    /usr/share/man | /usr/share/man/man1 | /usr/lib/systemd | /usr/lib/systemd/user) continue ;;
  esac
  if [ -e "$target$file" ] || [ -L "$target$file" ]; then left+=("$file"); fi
done
((${#left[@]} == 0)) || fail "left after removal: ${left[*]}"
status="$(in_root dpkg-query -W -f='${Status}' vitrane 2>/dev/null || true)"
[[ "$status" != *"ok installed"* ]] || fail "the package is still installed ($status)"
# A removal keeps the group (its configuration); a purge takes it, as no account joined it here.
in_root getent group vitrane >/dev/null || fail "apt-get remove took the group vitrane"
in_root apt-get purge -y -q vitrane >"$logs/purge.log" 2>&1 || { tail -30 "$logs/purge.log" >&2; exit 1; }
! in_root getent group vitrane >/dev/null || fail "the purge left the group vitrane"

commit="$(git -C "$repo" rev-parse --short HEAD)"
mkdir -p "$(dirname "$results")"
line="$(date -u +%FT%TZ) commit=$commit cores=${cores:-all} deb=$((package_size / 1024))KiB installed=${installed_kb}KiB build=${build_seconds}s root=${root_seconds}s pulled=$pulled install=${install_seconds}s first-frame=[${first_frame#*First frame of page }] first-frame-wall=${frame_wall_ms}ms lintian-errors=$lintian_errors lintian-warnings=[${lintian_warnings}] service=[${service_figures}] failures=${#failures[@]}"
echo "$line" | tee -a "$results"
if ((${#failures[@]})); then
  printf 'package-test: %s\n' "${failures[@]}" >&2
  exit 1
fi
# "passed" once cleanup has found nothing left on the host.
passed=1

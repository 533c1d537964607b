#!/usr/bin/env bash
# Builds the program (Release) and starts it the way a content builder does: in builder preview,
# showing the example package (or the one --package names) full screen, with no content server
# unless --server names one. Everything it writes stays under build/run/ (its own HOME, XDG
# folders and session bus), so nothing reaches the user's folders or secret store.
#
#   scripts/run.sh [--package FOLDER] [--server HOST[:PORT]] [--fresh] [program arguments...]
#
# --package FOLDER   previews another package folder (its manifest's identifier names the copy)
# --server HOST:PORT runs on a copy of the program's resources naming that host for "PROD"
# --fresh            empties build/run/ first
# --program FILE     runs that build of the program instead of building the Release one (the tests
#                    run their own build this way; VITRANE_RUN_DIR then names the folder for build/run/)
# Ctrl+C or SIGTERM ends it, and with it everything it started.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"
run="${VITRANE_RUN_DIR:-$root/build/run}"
package="$root/examples/Example.qvpkg"
program=""
server=""
fresh=0
arguments=()
while (($#)); do
    case "$1" in
    --package) package="${2:?--package needs a folder}"; shift 2 ;;
    --server) server="${2:?--server needs HOST[:PORT]}"; shift 2 ;;
    --program) program="${2:?--program needs a file}"; shift 2 ;;
    --fresh) fresh=1; shift ;;
    *) arguments+=("$1"); shift ;;
    esac
done
named="$package"
package="$(cd "$package" 2>/dev/null && pwd)" || { echo "No package folder: $named" >&2; exit 1; }

if [ -z "$program" ]; then
    bash "$root/scripts/install-deps.sh"
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVITRANE_TESTS=OFF >/dev/null
    python3 "$root/scripts/compile-commands.py" "$build"
    cmake --build "$build" --target vitrane
    program="$build/app/vitrane"
fi
[ -x "$program" ] || { echo "No program: $program" >&2; exit 1; }

if ((fresh)); then rm -rf "$run"; fi
mkdir -p "$run/home" "$run/config" "$run/data" "$run/cache" "$run/state" "$run/runtime"
chmod 700 "$run/runtime"
export HOME="$run/home" XDG_CONFIG_HOME="$run/config" XDG_DATA_HOME="$run/data" XDG_CACHE_HOME="$run/cache" \
    XDG_STATE_HOME="$run/state" XDG_RUNTIME_DIR="$run/runtime"

# The builder's copy: "<identifier>.qvpkg" and its preview settings "<identifier>.rtps" in the
# documents' "BuilderPreviews" folder.
python3 - "$package" "$server" "$(dirname "$program")" "$run" <<'PY' >"$run/preview.env"
import json, pathlib, plistlib, shutil, sys
package, server, program, run = pathlib.Path(sys.argv[1]), sys.argv[2], pathlib.Path(sys.argv[3]), pathlib.Path(sys.argv[4])
try:
    identifier = json.loads((package / "manifest.json").read_text())["identifier"]
except (OSError, ValueError, KeyError, TypeError):
    identifier = package.stem  # the program reports a folder not named by an identifier
previews = pathlib.Path.home() / "Documents" / "BuilderPreviews"
previews.mkdir(parents=True, exist_ok=True)
copy = previews / f"{identifier}.qvpkg"
shutil.rmtree(copy, ignore_errors=True)
shutil.copytree(package, copy)
settings = package.with_suffix(".rtps")
if settings.is_file():
    shutil.copyfile(settings, previews / f"{identifier}.rtps")
print(f"PREVIEW_URL={copy.as_uri()}")
if server:
    resources = run / "resources" / "VitraneApp_Resources"
    shutil.rmtree(resources, ignore_errors=True)
    shutil.copytree(program / "VitraneApp_Resources", resources)
    plist = resources / "Configuration.plist"
    configuration = plistlib.loads(plist.read_bytes())
    configuration.setdefault("Environments", {}).setdefault("PROD", {})["host"] = server
    plist.write_bytes(plistlib.dumps(configuration))
    print(f"VITRANE_APP_RESOURCES={resources.parent}")
PY
while IFS='=' read -r key value; do
    case "$key" in
    PREVIEW_URL) preview="$value" ;;
    VITRANE_APP_RESOURCES) export VITRANE_APP_RESOURCES="$value" ;;
    esac
done <"$run/preview.env"

# The builder's credentials never go on the command line, which every local user can read
# (/proc/PID/cmdline): the preview's placeholders (no real token, secret or device identifier) are
# defaults of the run's own, in its settings file (a 700 folder, a 600 file), where the program
# reads them as it reads arguments.
(
    umask 077
    python3 - "$XDG_CONFIG_HOME/vitrane/defaults/com.vastel.ozt.VitraneApp.json" <<'PY'
import json, pathlib, sys
settings = pathlib.Path(sys.argv[1])
settings.parent.mkdir(parents=True, exist_ok=True)
try:
    values = json.loads(settings.read_text())
except (OSError, ValueError):
    values = {}
if not isinstance(values, dict):
    values = {}
values.update({"qvxAuthToken": "placeholder", "deviceSharedSecretKey": "placeholder", "deviceID": "placeholder"})
settings.write_text(json.dumps(values))
PY
)

# The program runs in a session of its own with everything it starts: its session bus, and the
# accessibility bus and its launcher, which that bus starts on demand and which outlive it when left
# alone. When the program ends, or the run is ended, whatever is left of that session ends too.
setsid dbus-run-session -- "$program" -isBuilderPreviewMode YES -builderPreviewPackageURL "$preview" \
    -selectedEnvironment PROD ${arguments[@]+"${arguments[@]}"} &
session=$!
end_session() {
    kill "-$1" -- "-$session" 2>/dev/null || true
}
trap 'end_session INT' INT
trap 'end_session TERM' TERM
trap 'end_session HUP' HUP
status=0
# A trapped signal ends the wait early: wait again until the program itself has ended.
while :; do
    wait "$session" && status=0 || status=$?
    kill -0 "$session" 2>/dev/null || break
done
trap - INT TERM HUP
for signal in TERM KILL; do
    pkill "-$signal" -s "$session" 2>/dev/null || break
    for _ in $(seq 20); do pgrep -s "$session" >/dev/null || break 2; sleep 0.1; done
done
exit "$status"

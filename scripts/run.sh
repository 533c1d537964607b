#!/usr/bin/env bash
# Builds the program (Release) and starts it the way a content builder does: in builder preview,
# showing the example package (or the one --package names) full screen, with no content server
# unless --server names one. Everything it writes stays under build/run/ (its own HOME, XDG
# folders and session bus), so nothing reaches the user's folders or secret store.
# With --road it runs the main road instead: the content server program (tools/contentserver) on
# 127.0.0.1 and the program as a new store device in the QA environment, which trusts the server
# through the deployment folder the server fills (build/run/deployment). With --road --resume the
# road starts again where the last one ended: the same device on the same server state.
#
#   scripts/run.sh [--package FOLDER] [--server HOST[:PORT]] [--fresh] [--kiosk] [program arguments...]
#   scripts/run.sh --road [--resume] [--package FOLDER] [--update-package FOLDER] [--close-at HH:MM]
#                  [--check-interval SECONDS] [--upload-interval SECONDS] [--store-bus] [--kiosk]
#                  [program arguments...]
#
# --package FOLDER   previews another package folder (its manifest's identifier names the copy);
#                    on the road, the package the server hands out at registration
# --server HOST:PORT runs on a copy of the program's resources naming that host for "PROD"
# --fresh            empties build/run/ first
# --road             empties build/run/, starts the content server and the program as a new
#                    device, and prints the staff's user name and password for the sign-on page
# --resume           (road) keeps build/run/ and starts the content server on the state it kept
#                    there (its port, its devices, the packages it published): a device
#                    registered on an earlier road starts again as that device and shows its
#                    package without sign-on (with no earlier road, the road starts anew)
# --update-package FOLDER   (road) published once the device has registered: the next content
#                    check finds it
# --close-at HH:MM   (road) the store's closing time today; blackout follows it
# --check-interval SECONDS  (road) the content check's interval the server's configuration names
# --upload-interval SECONDS (road) how often the program uploads what shoppers did and its system
#                    events, as the server's configuration names it (30 minutes otherwise)
# --store-bus        (road) gives the program a system bus of its own (tools/storebus) with a
#                    battery on mains power: the planogram sync of the administration window is
#                    enabled only on a computer with a battery on external power; on that bus the
#                    program finds no other system service
# --program FILE     runs that build of the program instead of building the Release one (the tests
#                    run their own build this way; VITRANE_RUN_DIR then names the folder for build/run/)
# --server-program FILE     (road) runs that build of the content server program
# --store-bus-program FILE  (road) runs that build of the store bus (with --store-bus)
# --kiosk            runs the program inside the Wayland kiosk compositor (cage) as a store does:
#                    in a window of this desktop (X11 or Wayland), showing nothing but the program
# Ctrl+C or SIGTERM ends it, and with it everything it started.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"
run="${VITRANE_RUN_DIR:-$root/build/run}"
package="$root/examples/Example.qvpkg"
program=""
server=""
server_program=""
store_bus=0
store_bus_program=""
fresh=0
road=0
resume=0
road_options=()
arguments=()
kiosk=0
while (($#)); do
    case "$1" in
    --package) package="${2:?--package needs a folder}"; shift 2 ;;
    --server) server="${2:?--server needs HOST[:PORT]}"; shift 2 ;;
    --program) program="${2:?--program needs a file}"; shift 2 ;;
    --server-program) server_program="${2:?--server-program needs a file}"; shift 2 ;;
    --fresh) fresh=1; shift ;;
    --road) road=1; shift ;;
    --resume) resume=1; shift ;;
    --update-package)
        update="$(cd "${2:?--update-package needs a folder}" 2>/dev/null && pwd)" || { echo "No package folder: $2" >&2; exit 1; }
        road_options+=(--update-package "$update"); shift 2 ;;
    --close-at) road_options+=(--close-at "${2:?--close-at needs HH:MM}"); shift 2 ;;
    --check-interval) road_options+=(--check-interval "${2:?--check-interval needs seconds}"); shift 2 ;;
    --upload-interval) road_options+=(--upload-interval "${2:?--upload-interval needs seconds}"); shift 2 ;;
    --kiosk) kiosk=1; shift ;;
    --store-bus) store_bus=1; shift ;;
    --store-bus-program) store_bus_program="${2:?--store-bus-program needs a file}"; shift 2 ;;
    *) arguments+=("$1"); shift ;;
    esac
done
if ((resume && !road)); then
    echo "--resume continues a road: use it with --road" >&2
    exit 2
fi
if ((resume && fresh)); then
    echo "--resume keeps the run folder that --fresh empties: use one of them" >&2
    exit 2
fi
# A new road starts in an empty run folder; a resumed one on what the last one left.
if ((road && !resume)); then fresh=1; fi
if ((resume)); then road_options+=(--resume); fi
if ((kiosk)); then
    command -v cage >/dev/null || bash "$root/scripts/install-deps.sh"
    if [ "$(id -u)" -eq 0 ]; then
        echo "--kiosk: the kiosk compositor (cage) does not run as root; run as the kiosk's user" >&2
        exit 2
    fi
fi
named="$package"
package="$(cd "$package" 2>/dev/null && pwd)" || { echo "No package folder: $named" >&2; exit 1; }

targets=()
[ -n "$program" ] || targets+=(vitrane)
if ((road)) && [ -z "$server_program" ]; then targets+=(vitrane-contentserver); fi
if ((road && store_bus)) && [ -z "$store_bus_program" ]; then targets+=(vitrane-storebus); fi
if ((${#targets[@]})); then
    bash "$root/scripts/install-deps.sh"
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVITRANE_TESTS=OFF >/dev/null
    python3 "$root/scripts/compile-commands.py" "$build"
    cmake --build "$build" --target "${targets[@]}"
    [ -n "$program" ] || program="$build/app/vitrane"
    [ -n "$server_program" ] || server_program="$build/tools/vitrane-contentserver"
    [ -n "$store_bus_program" ] || store_bus_program="$build/tools/vitrane-storebus"
fi
[ -x "$program" ] || { echo "No program: $program" >&2; exit 1; }
if ((road)) && [ ! -x "$server_program" ]; then
    echo "No content server program: $server_program" >&2
    exit 1
fi

if ((fresh)); then rm -rf "$run"; fi
mkdir -p "$run/home" "$run/config" "$run/data" "$run/cache" "$run/state" "$run/runtime"
chmod 700 "$run/runtime"
export HOME="$run/home" XDG_CONFIG_HOME="$run/config" XDG_DATA_HOME="$run/data" XDG_CACHE_HOME="$run/cache" \
    XDG_STATE_HOME="$run/state"
# The runtime folder is the run's own, but on a Wayland session: the compositor's socket lives in
# the session's runtime folder, where the program's web processes look for it too (their sandbox
# opens that folder's socket alone).
if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    case "$WAYLAND_DISPLAY" in
    /*) wayland_socket="$WAYLAND_DISPLAY" ;;
    *) wayland_socket="${XDG_RUNTIME_DIR:-/nonexistent}/$WAYLAND_DISPLAY" ;;
    esac
    if [ ! -S "$wayland_socket" ]; then
        echo "No Wayland display at $wayland_socket: the program uses the X display, if any" >&2
        unset WAYLAND_DISPLAY
        export XDG_RUNTIME_DIR="$run/runtime"
    fi
else
    export XDG_RUNTIME_DIR="$run/runtime"
fi

server_session=""
store_bus_session=""
# Ends the server's session (what the run started for it) and the store bus's, when there are.
end_server() {
    [ -z "$server_session" ] || kill "-$1" -- "-$server_session" 2>/dev/null || true
    [ -z "$store_bus_session" ] || kill "-$1" -- "-$store_bus_session" 2>/dev/null || true
}

# Waits until the log names its program ready (a line "Ready"), or the program has ended, for at
# most the tenths of a second given; a program that is not ready ends the run with its log.
wait_until_ready() {
    local log="$1" session="$2" tenths="$3" name="$4"
    for _ in $(seq "$tenths"); do
        grep -qx Ready "$log" 2>/dev/null && return 0
        kill -0 "$session" 2>/dev/null || break
        sleep 0.1
    done
    grep -qx Ready "$log" 2>/dev/null && return 0
    echo "$name did not start:" >&2
    cat "$log" >&2
    exit 1
}

if ((road)); then
    # The server runs in a session of its own. Its standard input is this terminal's: type
    # "publish <package folder>" or "close-at HH:MM" there while the program runs.
    # What it writes is the user's alone (its log holds the staff password of this run, its
    # uploads the device's logs), but for the deployment folder's certificates, which it makes
    # readable by all as a deployment would.
    (
        umask 077
        exec setsid "$server_program" --deployment "$run/deployment" --package "$package" --work "$run/server" \
            --uploads "$run/uploads" --media "$root/examples/AttractLoop/evening-bars.webm" \
            --playlist "$root/examples/AttractLoop/playlist.json" ${road_options[@]+"${road_options[@]}"} \
            >"$run/server.log" 2>&1
    ) <&0 &
    server_session=$!
    trap 'end_server TERM' EXIT
    wait_until_ready "$run/server.log" "$server_session" 300 "The content server"
    sed -n '1,/^Ready$/p' "$run/server.log"
    echo "The server logs every request it answers in $run/server.log."
    host="$(sed -n 's|^Content server: https://||p' "$run/server.log")"
    # The program's resources naming the server and its sign-on page for the QA environment,
    # which the server's profile certificate (in the deployment folder) lets the program choose.
    python3 - "$(dirname "$program")" "$run" "$host" <<'PY' >"$run/road.env"
import pathlib, plistlib, shutil, sys
program, run, host = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3]
resources = run / "resources" / "VitraneApp_Resources"
shutil.rmtree(resources, ignore_errors=True)
shutil.copytree(program / "VitraneApp_Resources", resources)
plist = resources / "Configuration.plist"
configuration = plistlib.loads(plist.read_bytes())
qa = configuration.setdefault("Environments", {}).setdefault("QA", {})
qa["host"] = host
qa["signOnURL"] = f"https://{host}/signon"
plist.write_bytes(plistlib.dumps(configuration))
print(f"VITRANE_APP_RESOURCES={resources.parent}")
PY
    while IFS='=' read -r key value; do
        if [ "$key" = VITRANE_APP_RESOURCES ]; then export VITRANE_APP_RESOURCES="$value"; fi
    done <"$run/road.env"
    export VITRANE_DEPLOYMENT_DIR="$run/deployment"
    if ((store_bus)); then
        [ -x "$store_bus_program" ] || { echo "No store bus program: $store_bus_program" >&2; exit 1; }
        ( exec setsid "$store_bus_program" >"$run/storebus.log" 2>&1 ) </dev/null &
        store_bus_session=$!
        wait_until_ready "$run/storebus.log" "$store_bus_session" 100 "The store bus"
        # The program's system bus: a battery on mains power, and nothing else.
        export DBUS_SYSTEM_BUS_ADDRESS="$(sed -n 's|^System bus: ||p' "$run/storebus.log")"
        echo "The program's system bus has a battery on mains power ($run/storebus.log)."
    fi
    program_arguments=(-selectedEnvironment QA)
else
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
    # (/proc/PID/cmdline): the preview's placeholders (no real token, secret or device identifier)
    # are defaults of the run's own, in its settings file (a 700 folder, a 600 file), where the
    # program reads them as it reads arguments.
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
    program_arguments=(-isBuilderPreviewMode YES -builderPreviewPackageURL "$preview" -selectedEnvironment PROD)
fi

# The program runs in a session of its own with everything it starts: its session bus, and the
# accessibility bus and its launcher, which that bus starts on demand and which outlive it when left
# alone. When the program ends, or the run is ended, whatever is left of that session ends too, and
# so does the server's.
# Under the test command the sanitized program keeps the display's OpenGL driver loaded, as every
# program the tests start does (scripts/test-environment.sh): the program alone, not the session.
preload=()
if [ -n "${VITRANE_KEEP_GL_DRIVER:-}" ]; then preload=(env "LD_PRELOAD=$VITRANE_KEEP_GL_DRIVER"); fi
# With --kiosk the compositor runs inside the program's session and ends with the program; it makes
# a Wayland display of its own in the runtime folder, a window of this desktop.
compositor=()
if ((kiosk)); then compositor=(cage -d --); fi
setsid dbus-run-session -- ${compositor[@]+"${compositor[@]}"} ${preload[@]+"${preload[@]}"} "$program" \
    "${program_arguments[@]}" ${arguments[@]+"${arguments[@]}"} &
session=$!
end_session() {
    kill "-$1" -- "-$session" 2>/dev/null || true
    end_server "$1"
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
end_server TERM
for group in "$session" ${server_session:+"$server_session"} ${store_bus_session:+"$store_bus_session"}; do
    for signal in TERM KILL; do
        pkill "-$signal" -s "$group" 2>/dev/null || break
        for _ in $(seq 20); do pgrep -s "$group" >/dev/null || break 2; sleep 0.1; done
    done
done
exit "$status"

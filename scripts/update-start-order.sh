#!/usr/bin/env bash
# Writes app/main/start-order.txt: the functions of the program that a start runs, in the order
# callgrind first names them. The Release link lays those functions out together at the front of
# the program's code (app/CMakeLists.txt), so a start maps a few megabytes of the program instead
# of nearly all of it: the kernel maps the code around each page a start runs, and the functions a
# start runs are otherwise spread over the whole program. Run by hand after changes that move much
# of what a start runs; a list that has grown stale costs memory, never correctness (functions it
# does not name are laid out after those it names, and names it has that the program lacks are
# passed over).
#   scripts/update-start-order.sh [package folder...]
# Each package (default: examples/Example.qvpkg) is shown in builder preview, from a fresh run
# folder, under callgrind until its first frame; the list is every run's functions, the first
# run's first. Needs valgrind (installed when missing), a display (started when there is none) and
# the Release build (made as the run command makes it).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"
# Another build of the program may be named (it is then used as it is).
program="${VITRANE_START_ORDER_PROGRAM:-$build/app/vitrane}"
packages=("$@")
[ ${#packages[@]} -gt 0 ] || packages=("$root/examples/Example.qvpkg")

if [ -z "${VITRANE_START_ORDER_INNER:-}" ]; then
    bash "$root/scripts/install-deps.sh"
    if ! command -v valgrind >/dev/null || ! command -v callgrind_control >/dev/null; then
        SUDO=""
        if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
        export DEBIAN_FRONTEND=noninteractive
        $SUDO apt-get update -qq
        $SUDO apt-get install -y -qq --no-install-recommends valgrind >/dev/null
    fi
    if [ -z "${VITRANE_START_ORDER_PROGRAM:-}" ]; then
        export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVITRANE_TESTS=OFF >/dev/null
        cmake --build "$build" --target vitrane
    fi
    export VITRANE_START_ORDER_INNER=1
    if [ -z "${DISPLAY:-}" ]; then
        exec dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$0" "${packages[@]}"
    fi
    exec dbus-run-session -- "$0" "${packages[@]}"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/vitrane-start-order.XXXXXX")"
trap 'rm -rf "$work"' EXIT
outputs=()
index=0
for package in "${packages[@]}"; do
    package="$(cd "$package" && pwd)"
    index=$((index + 1))
    run="$work/run$index"
    for folder in home config data cache state runtime; do mkdir -p "$run/$folder"; done
    chmod 700 "$run/runtime"
    identifier="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["identifier"])' "$package/manifest.json")"
    previews="$run/home/Documents/BuilderPreviews"
    mkdir -p "$previews"
    cp -r "$package" "$previews/$identifier.qvpkg"
    if [ -f "${package%/}.rtps" ]; then cp "${package%/}.rtps" "$previews/$identifier.rtps"; fi
    (
        umask 077
        mkdir -p "$run/config/vitrane/defaults"
        printf '%s' '{"qvxAuthToken": "placeholder", "deviceSharedSecretKey": "placeholder", "deviceID": "placeholder"}' \
            >"$run/config/vitrane/defaults/com.vastel.ozt.VitraneApp.json"
    )
    output="$work/callgrind.$index"
    log="$run/output.txt"
    HOME="$run/home" XDG_CONFIG_HOME="$run/config" XDG_DATA_HOME="$run/data" XDG_CACHE_HOME="$run/cache" \
        XDG_STATE_HOME="$run/state" XDG_RUNTIME_DIR="$run/runtime" \
        valgrind --tool=callgrind --demangle=no --dump-instr=no --callgrind-out-file="$output" \
        "$program" -isBuilderPreviewMode YES -builderPreviewPackageURL "file://$previews/$identifier.qvpkg" \
        -selectedEnvironment PROD >"$log" 2>&1 &
    pid=$!
    for _ in $(seq 1 1200); do
        grep -q "First frame of page" "$log" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.5
    done
    if ! grep -q "First frame of page" "$log"; then
        kill -KILL "$pid" 2>/dev/null || true
        echo "No first frame of $package under callgrind:" >&2
        tail -20 "$log" >&2
        exit 1
    fi
    # What ran up to the first frame, not what the end runs.
    callgrind_control -d "$pid" >/dev/null 2>&1
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    outputs+=("$(ls "$output"* | sort | tail -1)")
    echo "$package: $(grep -m1 -o 'First frame of page.*' "$log")"
done

python3 - "$program" "$root/app/main/start-order.txt" "${outputs[@]}" <<'PY'
import os, re, sys
program, target, outputs = os.path.realpath(sys.argv[1]), sys.argv[2], sys.argv[3:]
order, seen = [], set()
for path in outputs:
    objects, functions = {}, {}
    current, called = None, None
    def named(table, text):
        match = re.match(r"\((\d+)\)(?: (.*))?", text)
        if not match:
            return text
        if match.group(2) is not None:
            table[match.group(1)] = match.group(2)
        return table.get(match.group(1))
    for line in open(path, errors="replace"):
        line = line.rstrip("\n")
        if line.startswith("ob="):
            current = named(objects, line[3:])
        elif line.startswith("cob="):
            called = named(objects, line[4:])
        elif line.startswith("fn=") or line.startswith("cfn="):
            function = named(functions, line.split("=", 1)[1])
            owner = (called or current) if line.startswith("cfn=") else current
            called = None
            # Callgrind marks recursion levels with "'N".
            function = re.sub(r"'\d+$", "", function or "")
            if owner and os.path.realpath(owner) == program and function and function not in seen:
                seen.add(function)
                order.append(function)
with open(target, "w") as out:
    out.write("\n".join(order) + "\n")
print(f"{target}: {len(order)} functions")
PY

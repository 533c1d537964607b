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
# Ctrl+C or SIGTERM ends it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"
run="$root/build/run"
package="$root/examples/Example.qvpkg"
server=""
fresh=0
arguments=()
while (($#)); do
    case "$1" in
    --package) package="${2:?--package needs a folder}"; shift 2 ;;
    --server) server="${2:?--server needs HOST[:PORT]}"; shift 2 ;;
    --fresh) fresh=1; shift ;;
    *) arguments+=("$1"); shift ;;
    esac
done
package="$(cd "$package" 2>/dev/null && pwd)" || { echo "No package folder: $package" >&2; exit 1; }

bash "$root/scripts/install-deps.sh"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVITRANE_TESTS=OFF >/dev/null
python3 "$root/scripts/compile-commands.py" "$build"
cmake --build "$build" --target vitrane

if ((fresh)); then rm -rf "$run"; fi
mkdir -p "$run/home" "$run/config" "$run/data" "$run/cache" "$run/state" "$run/runtime"
chmod 700 "$run/runtime"
export HOME="$run/home" XDG_CONFIG_HOME="$run/config" XDG_DATA_HOME="$run/data" XDG_CACHE_HOME="$run/cache" \
    XDG_STATE_HOME="$run/state" XDG_RUNTIME_DIR="$run/runtime"

# The builder's copy: "<identifier>.qvpkg" and its preview settings "<identifier>.rtps" in the
# documents' "BuilderPreviews" folder.
python3 - "$package" "$server" "$build/app" "$run" <<'PY' >"$run/preview.env"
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

exec dbus-run-session -- "$build/app/vitrane" -isBuilderPreviewMode YES -builderPreviewPackageURL "$preview" \
    -qvxAuthToken placeholder -deviceSharedSecretKey placeholder -deviceID placeholder \
    -selectedEnvironment PROD ${arguments[@]+"${arguments[@]}"}

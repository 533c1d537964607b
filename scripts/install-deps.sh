#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the benchmarks need.
# Quick no-op when everything is already present.
#
# On a kiosk, VITRANE_SERIAL_GROUP=<group> also installs a udev rule that lets
# that group (the program's user's) read the machine's serial number
# (/sys/class/dmi/id/product_serial, readable by root alone), which the device
# facts of TamselKit report; without it they report "UNKNOWN". Nothing else is
# opened, and only to that group. Off unless asked (never on build machines).
set -euo pipefail

install_serial_rule() {
  local group="${VITRANE_SERIAL_GROUP:-}"
  [ -n "$group" ] || return 0
  if ! [[ "$group" =~ ^[a-z_][a-z0-9_-]*$ ]] || ! getent group "$group" >/dev/null; then
    echo "VITRANE_SERIAL_GROUP: no such group: $group" >&2
    return 1
  fi
  local rule=/etc/udev/rules.d/70-vitrane-serial.rules
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  printf '%s\n' \
    "# The kiosk program's group may read the serial number (installed by VitraneApp's install-deps.sh)." \
    "ACTION==\"add|change\", SUBSYSTEM==\"dmi\", KERNEL==\"id\", RUN+=\"/bin/chgrp $group /sys/class/dmi/id/product_serial\", RUN+=\"/bin/chmod 0440 /sys/class/dmi/id/product_serial\"" |
    $sudo tee "$rule" >/dev/null
  $sudo udevadm control --reload 2>/dev/null || true
  $sudo udevadm trigger --subsystem-match=dmi --action=change 2>/dev/null || true
}
install_serial_rule

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git clang-format
  # the function-length check's parser (scripts/check-function-length.py)
  universal-ctags
  # the Release program's linker (it lays out what a start runs together: app/CMakeLists.txt)
  lld
  # the test build's compiler, its sanitizer runtimes and symbolizer, and linker (see scripts/test.sh)
  clang-16 libclang-rt-16-dev llvm-16 mold
  # core libraries
  libboost-json1.81-dev libssl-dev libcurl4-openssl-dev zlib1g-dev libminizip-dev
  libicu-dev libglib2.0-dev shared-mime-info libtsl-ordered-map-dev libsecret-1-dev libqrencode-dev
  libplist-dev
  libgeocode-glib-dev # reverse geocoding over a Nominatim-compatible service (the store finder's country)
  # the system's root certificates, which HTTPS checks servers against (a minimal system has none)
  ca-certificates
  # drawing, text and images
  libcairo2-dev libpango1.0-dev libfontconfig-dev libgdk-pixbuf-2.0-dev librsvg2-dev webp-pixbuf-loader
  # windows, web content, video
  libgtk-4-dev libwebkitgtk-6.0-dev
  # the X server's idle time (screen-saver extension)
  libxss-dev
  # the desktop's accessibility settings (screen reader, animations)
  gsettings-desktop-schemas
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev curl
  libx11-dev libxtst-dev libxrandr-dev xvfb xauth dbus dbus-x11 gnome-keyring fonts-dejavu-core
  # headless Wayland compositors the window tests also run under, their screenshooters, and the
  # virtual keyboard that types into sway
  weston cage sway xwayland grim wtype
  # a window manager the kiosk's windows are tried under (no frame a shopper sees)
  openbox
  # the service manager's notifications (ready, watchdog) and the unit check
  libsystemd-dev systemd
  # the accessibility bus and its registry, so that tests read the window as a screen reader does
  at-spi2-core
  # a QR code reader, so that tests can check that drawn codes scan (linked by tests only)
  libzbar-dev
  # a PDF reader, so that tests can check the pages of screen captures (linked by tests only)
  libpoppler-glib-dev
  # the logging benchmark's peer (linked by bench/ only)
  libspdlog-dev
  # the run command's set-up (the builder's copy of the package, the resources naming a server)
  python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

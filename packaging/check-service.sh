#!/usr/bin/env bash
# Checks the user service unit as the user's service manager loads it: the unit, with ExecStart
# naming the given program (which must exist and be executable), passes `systemd-analyze --user
# verify` without a word (a misspelt value is only warned of, and then ignored), and keeps the
# settings the kiosk relies on.
#
#   check-service.sh <unit template> <program>
#   check-service.sh --self-test     the check must fail on units with faults
set -euo pipefail

# The settings that make the unit what it is for: ready at the first frame, started again whatever
# the end, a watchdog, with the graphical session.
required=(Type=notify Restart=always "RestartSec=[0-9]" "WatchdogSec=[0-9]" StartLimitIntervalSec=0
  PartOf=graphical-session.target After=graphical-session.target WantedBy=graphical-session.target)

check() {
  local template="$1" program="$2" work status=0
  work="$(mktemp -d)"
  mkdir -m 700 "$work/runtime"
  sed "s|@VITRANE_SERVICE_PROGRAM@|$program|" "$template" >"$work/vitrane.service"
  for setting in "${required[@]}"; do
    if ! grep -q "^$setting" "$work/vitrane.service"; then
      echo "check-service: the unit lacks $setting"
      status=1
    fi
  done
  # The manager of the check needs a runtime folder of its own; the manual page is the package's,
  # not yet installed.
  local said
  said="$(cd "$work" && XDG_RUNTIME_DIR="$work/runtime" systemd-analyze --user verify --man=no ./vitrane.service 2>&1)" ||
    status=1
  if [ -n "$said" ]; then
    echo "$said"
    status=1
  fi
  rm -rf "$work"
  return $status
}

self_test() {
  local here unit work failures=0
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  unit="$here/vitrane.service.in"
  work="$(mktemp -d)"
  check "$unit" /bin/true >/dev/null || { echo "check-service: the shipped unit fails on /bin/true"; failures=1; }
  # A program that is not there; a misspelt setting and a misspelt type, which the manager only
  # warns of; a watchdog that is no time; a unit that is no longer started again.
  check "$unit" "$work/nowhere/vitrane" >/dev/null && { echo "check-service: a missing program passed"; failures=1; }
  local fault
  for fault in 's/^RestartSec=/RestartSecs=1\nRestartSec=/' 's/^Type=notify/Type=notiffy/' \
    's/^WatchdogSec=.*/WatchdogSec=soon/' 's/^Restart=always/Restart=no/'; do
    sed "$fault" "$unit" >"$work/faulty.service.in"
    check "$work/faulty.service.in" /bin/true >/dev/null && { echo "check-service: a unit with '$fault' passed"; failures=1; }
  done
  rm -rf "$work"
  return $failures
}

if [ "${1:-}" = --self-test ]; then
  self_test
else
  check "${1:?unit template}" "${2:?program}"
fi

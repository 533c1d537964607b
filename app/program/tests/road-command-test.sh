#!/usr/bin/env bash
# The road of the run command (scripts/run.sh --road): it starts the content server program and
# the program as a new device in an empty run folder, prints the staff's credentials, fills the
# deployment folder the program reads, names the server in the program's resources for QA, keeps
# the server's log (which holds the password) to the user, gives the program the store bus (a
# system bus of its own with a battery on mains power), and Ctrl+C ends them all and everything
# they started; --road --resume starts it again on the same run folder and server state.
#   road-command-test.sh <program> <content server program> <store bus program>
# Every process the run starts inherits a mark in its environment, by which the leftovers are found.
set -u
program="$1"
server_program="$2"
store_bus_program="$3"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0

fail() {
  echo "FAIL: $*"
  failed=$((failed + 1))
}

. "$(dirname "${BASH_SOURCE[0]}")/run-command-support.sh"
program_started() { ls "$1"/home/Documents/PLNPersistentData/logs/Console*.log >/dev/null 2>&1; }
running() { marked "$1" | awk '{print $2}' | grep -qx "$2"; }

mark="$$-$RANDOM-road"
runs="$work/run"
mkdir -p "$runs"
echo "left over from an earlier run" >"$runs/stale"
# As from a terminal: a command started in the background here would ignore SIGINT for good.
VITRANE_RUN_MARK="$mark" VITRANE_RUN_DIR="$runs" \
  setsid env --default-signal=INT bash "$root/scripts/run.sh" --road --program "$program" \
  --server-program "$server_program" --store-bus --store-bus-program "$store_bus_program" --close-at 23:59 \
  </dev/null >"$work/road.log" 2>&1 &
run=$!

if ! wait_for 120 program_started "$runs"; then
  fail "the program did not start; the run's output:"
  tail -40 "$work/road.log"
else
  [ -e "$runs/stale" ] && fail "the run folder was not emptied"
  for line in "Content server: https://127.0.0.1:" "Sign-on page: https://127.0.0.1:" "User name: staff" "Password: "; do
    grep -q "^$line" "$work/road.log" || fail "the terminal did not show \"$line\""
  done
  host="$(sed -n 's|^Content server: https://||p' "$work/road.log")"
  [ -s "$runs/deployment/roots/vitrane-contentserver.pem" ] || fail "no deployment root"
  [ -s "$runs/deployment/profiles/Vitrane - QA.cer" ] || fail "no profile certificate"
  python3 - "$runs/resources/VitraneApp_Resources/Configuration.plist" "$host" <<'PY' || fail "the resources do not name the server for QA"
import plistlib, sys
qa = plistlib.loads(open(sys.argv[1], "rb").read())["Environments"]["QA"]
assert qa["host"] == sys.argv[2], qa
assert qa["signOnURL"] == f"https://{sys.argv[2]}/signon", qa
PY
  [ "$(stat -c %a "$runs/server.log")" = 600 ] || fail "the server's log (it holds the password) is readable by others"
  running "$mark" vitrane || fail "the program is not running"
  running "$mark" vitrane-content || fail "the content server is not running"
  running "$mark" vitrane-storebu || fail "the store bus is not running"
  # The program, and it alone, is on the store bus.
  bus="$(sed -n 's|^System bus: ||p' "$runs/storebus.log")"
  [ -n "$bus" ] || fail "the store bus printed no address"
  pid="$(marked "$mark" | awk '$2 == "vitrane" {print $1}' | head -1)"
  if [ -n "$pid" ] && [ -n "$bus" ]; then
    tr '\0' '\n' <"/proc/$pid/environ" | grep -qx "DBUS_SYSTEM_BUS_ADDRESS=$bus" ||
      fail "the program's system bus is not the store bus"
  fi
fi

end_the_run() { # Ctrl+C, and everything the run started ends
  kill -INT "$run" # Ctrl+C reaches the script, in its terminal's foreground group
  if ! wait_for 120 ended "$run"; then
    fail "the run command did not end; still running:"
    marked "$mark"
    kill -KILL -- "-$run" 2>/dev/null
  fi
  wait "$run" 2>/dev/null
  left="$(marked "$mark")"
  if [ -n "$left" ]; then
    fail "processes left behind:"
    echo "$left"
    kill -KILL $(echo "$left" | awk '{print $1}') 2>/dev/null
  fi
  grep -qx "Stopped" "$runs/server.log" 2>/dev/null || fail "the server was not stopped by its signal"
  if ((failed)); then
    echo "--- the run's output"
    cat "$work/road.log"
    echo "--- the server's log"
    cat "$runs/server.log" 2>/dev/null
  fi
}
end_the_run

# --resume starts the road again in the same run folder, the server on the state it kept there
# (the deployment's device among it); without --road it is refused.
if ((failed == 0)); then
  serial="$(cat "$runs/deployment/serial-number")"
  echo "kept" >"$runs/kept"
  rm -f "$runs"/home/Documents/PLNPersistentData/logs/Console*.log
  VITRANE_RUN_MARK="$mark" VITRANE_RUN_DIR="$runs" \
    setsid env --default-signal=INT bash "$root/scripts/run.sh" --road --resume --program "$program" \
    --server-program "$server_program" </dev/null >"$work/road.log" 2>&1 &
  run=$!
  if ! wait_for 120 program_started "$runs"; then
    fail "the resumed road did not start the program; the run's output:"
    tail -40 "$work/road.log"
  else
    [ -e "$runs/kept" ] || fail "--resume emptied the run folder"
    grep -q "^Resumed the state of $runs/server" "$work/road.log" || fail "the server did not resume its state"
    [ "$(cat "$runs/deployment/serial-number")" = "$serial" ] || fail "the resumed server made another device"
    running "$mark" vitrane || fail "the program is not running"
    running "$mark" vitrane-content || fail "the content server is not running"
  fi
  end_the_run
fi
VITRANE_RUN_DIR="$runs" bash "$root/scripts/run.sh" --resume --program "$program" >"$work/refused.log" 2>&1
[ $? -eq 2 ] && grep -q "use it with --road" "$work/refused.log" || fail "--resume without --road was not refused"
echo "$failed failed"
[ "$failed" -eq 0 ]

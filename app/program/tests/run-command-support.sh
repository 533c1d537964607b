# Shared by the run command's tests: finding the processes a run started by the mark in their
# environment, and waiting for conditions. Sourced, not run.

marked() { # the processes whose environment carries the mark, one "pid name" a line
  local file pid
  for file in $(grep -lsxzF "VITRANE_RUN_MARK=$1" /proc/[0-9]*/environ); do
    pid="${file#/proc/}"
    pid="${pid%/environ}"
    [ "$pid" = "$$" ] || [ "$pid" = "$BASHPID" ] || echo "$pid $(cat "/proc/$pid/comm" 2>/dev/null)"
  done
}

wait_for() { # wait_for SECONDS COMMAND...: until the command succeeds
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.2
  done
}

ended() { # the run (a child of this script) has ended: gone, or a zombie not yet reaped
  local state
  state="$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)"
  [ -z "$state" ] || [ "$state" = Z ]
}

#!/usr/bin/env bash
# Runs the README's test command as a newcomer meets it: in a fresh Debian 12 root (debootstrap),
# on a fresh clone of this repository's HEAD, with nothing installed beforehand but what
# debootstrap lays down; then runs it again in the same root, as a developer runs it a second
# and third time. Every run's wall time and failed tests are written to a results file; a failed
# test is never run again to make it pass.
#
#   scripts/fresh-root-test.sh [--runs N] [--cores LIST] [--stress] [--root DIR] [--keep] [--results FILE]
#
# --runs N       runs of scripts/test.sh in the root (default 3); the first installs and builds
# --cores LIST   pins every run to these cores (taskset list, e.g. 0,1)
# --stress       keeps every core busy (stress-ng --cpu 0) during each run: every core of the
#                machine, or with --cores every one of those
# --root DIR     where to make the root (default: a new folder under /var/tmp); a root this script
#                made before is reused as it stands (a bare one, or one whose runs go on)
# --keep         leaves the root in place afterwards (default: removed after the last run)
# --results FILE appends one line a run: date, commit, cores, load, wall seconds, status, failures
#
# Needs root (debootstrap, chroot, mounts), debootstrap and, for --stress, stress-ng.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=3
cores=""
stress=0
target=""
keep=0
results="$repo/build/fresh-root-results.txt"
while (($#)); do
  case "$1" in
  --runs) runs="${2:?}"; shift 2 ;;
  --cores) cores="${2:?}"; shift 2 ;;
  --stress) stress=1; shift ;;
  --root) target="${2:?}"; shift 2 ;;
  --keep) keep=1; shift ;;
  --results) results="${2:?}"; shift 2 ;;
  *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-root-test: needs root (debootstrap, chroot and mounts)" >&2
  exit 2
fi
need=(debootstrap)
((stress)) && need+=(stress-ng)
for tool in "${need[@]}"; do
  if ! command -v "$tool" >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$tool" >/dev/null
  fi
done

[ -n "$target" ] || target="$(mktemp -d /var/tmp/vitrane-fresh-root.XXXXXX)"
mkdir -p "$target" "$(dirname "$results")"

mounted=()
stress_pid=""
cleanup() {
  [ -n "$stress_pid" ] && kill "$stress_pid" 2>/dev/null && wait "$stress_pid" 2>/dev/null
  # Whatever the runs left running inside the root ends before its mounts go.
  for process in /proc/[0-9]*; do
    if [ "$(readlink "$process/root" 2>/dev/null)" = "$target" ]; then
      kill -KILL "${process#/proc/}" 2>/dev/null || true
    fi
  done
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${mounted[i]}" 2>/dev/null || true
  done
  if ((!keep)); then
    rm -rf --one-file-system "$target"
  fi
}
trap cleanup EXIT

if [ ! -f "$target/.vitrane-debootstrap" ]; then
  echo "fresh-root-test: debootstrap bookworm into $target"
  start=$(date +%s)
  debootstrap bookworm "$target" http://deb.debian.org/debian >"$target.debootstrap.log" 2>&1 ||
    { tail -20 "$target.debootstrap.log" >&2; exit 1; }
  # The security and update suites, as a Debian 12 machine has them.
  cat >"$target/etc/apt/sources.list" <<'LIST'
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
LIST
  cp /etc/resolv.conf "$target/etc/resolv.conf"
  echo "fresh-root-test: $(chroot "$target" dpkg-query -W | wc -l) packages, $(($(date +%s) - start)) s"
  touch "$target/.vitrane-debootstrap"
fi
if [ ! -d "$target/src/vitrane" ]; then
  # The clone a newcomer makes: the committed tree at HEAD, nothing of this checkout's build.
  git clone -q --no-local "$repo" "$target/src/vitrane"
  git -C "$target/src/vitrane" checkout -q "$(git -C "$repo" rev-parse HEAD)"
fi
# A reused root keeps the commit it was cloned at: the figures name that one.
commit="$(git -C "$target/src/vitrane" rev-parse --short HEAD)"

. "$repo/scripts/root-mounts.sh"
mount_root_filesystems

# Pinned, every process of the run sees only those cores (nproc, ninja and ctest's -j follow).
pin=()
[ -n "$cores" ] && pin=(taskset -c "$cores")

failed_runs=0
for ((run = 1; run <= runs; run++)); do
  if ((stress)); then
    # With --cores, the load is kept on those same cores: the run meets a machine of that many
    # cores, every one of them busy.
    "${pin[@]}" stress-ng --cpu 0 --timeout 3h --quiet &
    stress_pid=$!
  fi
  log="$target.run-$run.log"
  echo "fresh-root-test: run $run of $runs (cores ${cores:-all}${stress:+, stress=$stress}), log $log"
  start=$(date +%s)
  status=0
  # A clean environment, as a login shell of a new machine has it.
  env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    TERM=dumb \
    "${pin[@]}" chroot "$target" bash -c 'cd /src/vitrane && bash scripts/test.sh' >"$log" 2>&1 || status=$?
  wall=$(($(date +%s) - start))
  load="$(cut -d' ' -f1-3 /proc/loadavg)"
  if [ -n "$stress_pid" ]; then
    kill "$stress_pid" 2>/dev/null || true
    wait "$stress_pid" 2>/dev/null || true
    stress_pid=""
  fi
  failures="$(grep -E '^[[:space:]]*[0-9]+ - .* \((Failed|Timeout|SEGFAULT|Subprocess aborted|Not Run|Exception)' "$log" |
    sed -E 's/^[[:space:]]*[0-9]+ - //' | tr '\n' ';' || true)"
  summary="$(grep -E 'tests passed, [0-9]+ tests failed out of' "$log" | tail -1 || true)"
  # A program run again by scripts/run-test-program.sh (the sanitizer's leak-check tracer crashed
  # after every test had passed) is counted, so that the figure shows it.
  tracer="$(grep -c "the leak check's tracer crashed" "$log" || true)"
  line="$(date -u +%FT%TZ) commit=$commit run=$run cores=${cores:-all} stress=$stress load=[$load] wall=${wall}s status=$status ${summary:-no-summary} tracer-reruns=$tracer failures=[${failures}]"
  echo "$line" | tee -a "$results"
  ((status == 0)) || failed_runs=$((failed_runs + 1))
done
echo "fresh-root-test: $((runs - failed_runs)) of $runs runs passed"
((failed_runs == 0))

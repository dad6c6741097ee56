#!/usr/bin/env bash
# Plays each named step of the demo's tour alone, as a user's first report on a fresh install: a fresh output
# folder and fresh home and XDG folders for each, so no step leans on what an earlier one left behind (an earlier
# screenshot file, stored user details). Every step must be played and pass (exit 0, "ok" in the summary).
# With --relative each step runs inside its fresh folder and is given every folder relative to it, as in
# `cd "$(mktemp -d)" && velk-demo --steps <step> --out fresh`: the output folder (so the documents folder), HOME,
# and XDG folders that the XDG rules have ignored for being relative.
# usage: StepsAlone.sh [--relative] <velk-demo> <work folder> <step>...
set -uo pipefail
relative=0
if [ "${1:-}" = --relative ]; then relative=1; shift; fi
# Absolute, since with --relative each step runs in a folder of its own.
demo=$(realpath "$1") work=$(realpath -m "$2")
shift 2
rm -rf "$work"
mkdir -p "$work"

failed=0
for step in "$@"; do
  run="$work/$step"
  mkdir -p "$run/home"
  if [ $relative = 1 ]; then
    (cd "$run" && HOME=home XDG_DATA_HOME=home/data XDG_CONFIG_HOME=home/config XDG_CACHE_HOME=home/cache \
       "$demo" --steps "$step" --out out) > "$run/tour.log" 2>&1
  else
    HOME="$run/home" XDG_DATA_HOME="$run/home/data" XDG_CONFIG_HOME="$run/home/config" \
      XDG_CACHE_HOME="$run/home/cache" "$demo" --steps "$step" --out "$run/out" > "$run/tour.log" 2>&1
  fi
  status=$?
  grep '^step ' "$run/tour.log"
  if [ $status -eq 0 ] && grep -q "^  ok     $step: " "$run/tour.log"; then
    echo "$step: passed alone"
  else
    echo "$step: FAILED alone (pictures and console in $run/out)"
    cat "$run/tour.log"
    failed=1
  fi
done
exit $failed

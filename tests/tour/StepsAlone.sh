#!/usr/bin/env bash
# Plays each named step of the demo's tour alone, as a user's first report on a fresh install: a fresh output
# folder and fresh home and XDG folders for each, so no step leans on what an earlier one left behind (an earlier
# screenshot file, stored user details). Every step must pass (exit 0).
# usage: StepsAlone.sh <velk-demo> <work folder> <step>...
set -uo pipefail
demo=$1 work=$2
shift 2
rm -rf "$work"
mkdir -p "$work"

failed=0
for step in "$@"; do
  run="$work/$step"
  mkdir -p "$run/home"
  if HOME="$run/home" XDG_DATA_HOME="$run/home/data" XDG_CONFIG_HOME="$run/home/config" \
     XDG_CACHE_HOME="$run/home/cache" "$demo" --steps "$step" --out "$run/out" > "$run/tour.log" 2>&1; then
    echo "$step: passed alone"
  else
    echo "$step: FAILED alone (pictures and console in $run/out)"
    cat "$run/tour.log"
    failed=1
  fi
done
exit $failed

#!/usr/bin/env bash
# Plays the demo's tour against the feedback server at another address, as against any server: velk-devserver
# answering each configuration beside this script, reached only through --endpoint, so the tour reads nothing
# of the server but what the protocol gives. The tour must pass (exit 0) with each: one kind alone, that kind
# alone with its form coming with the screenshot attached (the form's one attachment taken), the three kinds in
# another order with a DYNAMIC feedback form, that feedback form with feature requests only, and a DYNAMIC
# feedback form alone whose settings list no category.
# usage: OtherServers.sh <velk-demo> <velk-devserver> <work folder>
set -euo pipefail
demo=$1 devserver=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
key=another-server-key
rm -rf "$work"
mkdir -p "$work"

server_pid=
stop_server() { [ -z "$server_pid" ] || { kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; }; server_pid=; }
trap stop_server EXIT

failed=0
for config in "$here"/*.json; do
  name=$(basename "$config" .json)
  out="$work/$name"
  mkdir -p "$out"
  "$devserver" --port 0 --config "$config" --store "$out/server" --api-key "$key" --quiet > "$out/server.log" 2>&1 &
  server_pid=$!
  url=
  for _ in $(seq 1 200); do
    url=$(sed -n 's/.*listening on \(http:[^ ]*\).*/\1/p' "$out/server.log" | head -n 1)
    [ -n "$url" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$url" ]; then
    echo "$name: the server did not start"; cat "$out/server.log"; failed=1; stop_server; continue
  fi
  echo "== $name ($url)"
  if VELK_LOGGER_URL="$url" "$demo" --endpoint "$url" --api-key "$key" --out "$out/tour"; then
    echo "$name: the tour passed"
  else
    echo "$name: the tour FAILED (pictures and console in $out/tour)"; failed=1
  fi
  stop_server
done
exit $failed

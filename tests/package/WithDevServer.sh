#!/bin/sh
# WithDevServer.sh PREFIX WORK_DIR COMMAND...: runs COMMAND with the installed velk-devserver listening; its address
# and the sample API key are appended to COMMAND's arguments. The server stops when the command ends.
set -eu
prefix=$1 work=$2
shift 2
run=$(mktemp -d "$work/devserver.XXXXXX")
mkfifo "$run/out"
"$prefix/bin/velk-devserver" --port 0 --store "$run/store" --quiet > "$run/out" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
exec 3< "$run/out"
read -r line <&3  # "velk-devserver listening on http://127.0.0.1:PORT (store: ...)"
url=${line#*listening on }
url=${url%% *}
"$@" "$url" velk-sample-api-key

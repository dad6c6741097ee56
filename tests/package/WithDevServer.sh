#!/bin/sh
# WithDevServer.sh PREFIX WORK_DIR COMMAND...: runs COMMAND with the installed velk-devserver listening; its address
# and the sample API key are appended to COMMAND's arguments. The server stops when the command ends.
set -eu
prefix=$1 work=$2
shift 2
mkfifo "$work/devserver.fifo"
"$prefix/bin/velk-devserver" --port 0 --store "$work/devserver-store" --quiet > "$work/devserver.fifo" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
exec 3< "$work/devserver.fifo"
read -r line <&3  # "velk-devserver listening on http://127.0.0.1:PORT (store: ...)"
url=${line#*listening on }
url=${url%% *}
"$@" "$url" velk-sample-api-key

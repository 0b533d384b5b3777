#!/usr/bin/env bash
# Runs one netcheck host and, once it announces, one finder and one joiner against it, all on
# loopback with ports the system picks. Passes when the joiner was answered and the host saw it.
set -euo pipefail
netcheck="$1"
log="$(mktemp)"
trap 'kill "$host" 2>/dev/null || true; rm -f "$log"' EXIT

"$netcheck" host --name "Pair test" --seconds 30 --exchanges 1 >"$log" 2>&1 &
host=$!
port=""
for _ in $(seq 1 100); do
    port="$(sed -n 's/.* on port \([0-9]*\)$/\1/p' "$log" | head -n 1)"
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { echo "the host did not announce"; cat "$log"; exit 1; }

"$netcheck" find --announce-port "$port" --seconds 10
"$netcheck" join --announce-port "$port" --seconds 10
wait "$host"
cat "$log"
grep -q 'client 1 says "hello from netcheck"' "$log"

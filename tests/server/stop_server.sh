#!/usr/bin/env bash
# Ends the test web server that start_server.sh started for DIR:
#
#   tests/server/stop_server.sh DIR
#
# Safe to run twice, or when no server runs: a PID that no longer belongs to
# the server is left alone.
set -euo pipefail

dir=${1:?usage: stop_server.sh DIR}
env_file="$dir/server.env"

pid=$(sed -n 's/^PID=//p' "$env_file" 2>/dev/null || true)

is_server() {
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q 'test_server\.py'
}

if [[ -n "$pid" ]] && is_server; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
        is_server || break
        sleep 0.1
    done
    if is_server; then
        kill -KILL "$pid" 2>/dev/null || true
    fi
fi
rm -f "$env_file" "$env_file.tmp"

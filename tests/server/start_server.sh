#!/usr/bin/env bash
# Starts the local test web server in the background and returns once it
# accepts connections:
#
#   tests/server/start_server.sh DIR [--while-parent-runs]
#
# With --while-parent-runs the server also ends when the process that ran
# this script ends (ctest, for its fixture); without, after 15 minutes
# without a request.
#
# Makes in DIR, with openssl, once: a test CA (ca.key, ca.crt), a server
# certificate signed by it for IP:127.0.0.1 and DNS:localhost, one signed by
# it for another name only (wrong-name.*), and a self-signed certificate
# (untrusted.*). Then starts test_server.py, which writes DIR/server.env:
#
#   HTTP_PORT=  HTTPS_PORT=  UNTRUSTED_PORT=  WRONG_NAME_PORT=
#   CA_FILE=    ROOT=  (the document root, DIR/root)  PID=
#
# A server already running for DIR is left running. stop_server.sh DIR ends
# it. test_server.py lists the routes.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
dir=${1:?usage: start_server.sh DIR [--while-parent-runs]}
watch=()
if [[ "${2:-}" == --while-parent-runs ]]; then
    watch=(--watch-pid "$PPID")
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
env_file="$dir/server.env"

env_value() {
    sed -n "s/^$1=//p" "$env_file" 2>/dev/null
}

server_running() {
    local pid
    pid=$(env_value PID)
    [[ -n "$pid" ]] && tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q 'test_server\.py'
}

accepts_connections() {
    python3 - "$(env_value HTTP_PORT)" "$(env_value HTTPS_PORT)" "$(env_value UNTRUSTED_PORT)" \
        "$(env_value WRONG_NAME_PORT)" <<'PYTHON' 2>/dev/null
import socket
import sys
for port in sys.argv[1:]:
    socket.create_connection(("127.0.0.1", int(port)), timeout=2).close()
PYTHON
}

certificates_fresh() {
    local name
    for name in ca server wrong-name untrusted; do
        [[ -s "$dir/$name.key" ]] || return 1
        openssl x509 -in "$dir/$name.crt" -noout -checkend 86400 >/dev/null 2>&1 || return 1
    done
}

make_certificates() {
    local config="$dir/openssl.cnf"
    cat >"$config" <<'CONFIG'
[req]
distinguished_name = subject
prompt = no
[subject]
CN = unused
[ca]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[server]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1, DNS:localhost
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[wrong_name]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:wrong-name.invalid
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[untrusted]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1, DNS:localhost
CONFIG
    local key=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
    openssl req -x509 -config "$config" -extensions ca "${key[@]}" -days 3650 \
        -subj "/CN=Yomikura test CA" -keyout "$dir/ca.key" -out "$dir/ca.crt" 2>/dev/null
    local name section
    for name in server wrong-name; do
        section=${name//-/_}
        openssl req -new -config "$config" "${key[@]}" -subj "/CN=$name" \
            -keyout "$dir/$name.key" -out "$dir/$name.csr" 2>/dev/null
        openssl x509 -req -in "$dir/$name.csr" -CA "$dir/ca.crt" -CAkey "$dir/ca.key" \
            -set_serial "0x$(openssl rand -hex 8)" -days 825 -extfile "$config" -extensions "$section" \
            -out "$dir/$name.crt" 2>/dev/null
        rm -f "$dir/$name.csr"
    done
    openssl req -x509 -config "$config" -extensions untrusted "${key[@]}" -days 825 \
        -subj "/CN=untrusted" -keyout "$dir/untrusted.key" -out "$dir/untrusted.crt" 2>/dev/null
}

if server_running && accepts_connections; then
    exit 0
fi
bash "$here/stop_server.sh" "$dir"

certificates_fresh || make_certificates

setsid python3 "$here/test_server.py" "$dir" "${watch[@]}" </dev/null >"$dir/server.log" 2>&1 &
started=$!

for _ in $(seq 1 200); do
    if [[ -s "$env_file" ]] && server_running && accepts_connections; then
        exit 0
    fi
    if ! kill -0 "$started" 2>/dev/null; then
        echo "test server ended while starting; its log:" >&2
        cat "$dir/server.log" >&2
        exit 1
    fi
    sleep 0.1
done
echo "test server did not come up within 20 s; its log:" >&2
cat "$dir/server.log" >&2
kill "$started" 2>/dev/null || true
exit 1

#!/usr/bin/env bash
# Runs the end-to-end tests: installs the program from a build folder into a
# temporary prefix, starts the local test web server, a virtual X display, a
# D-Bus session and the accessibility bus, and runs every *_e2e.py module of
# this folder against the installed program. Everything it starts is ended,
# and everything it made removed, on the way out.
#
#   tests/e2e/run_e2e.sh BUILD_DIR [FIXTURES_DIR]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# The part that runs inside the D-Bus session (see the end of this file).
if [[ "${1:-}" == "--in-session" ]]; then
    bus_launcher_pid=""
    stop_bus_launcher() {
        if [[ -n "$bus_launcher_pid" ]]; then
            kill "$bus_launcher_pid" 2>/dev/null || true
            wait "$bus_launcher_pid" 2>/dev/null || true
        fi
    }
    trap stop_bus_launcher EXIT

    # The session bus would start the accessibility bus on first use as well;
    # starting it here makes a missing launcher show up as such.
    for launcher in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
        if [[ -x "$launcher" ]]; then
            "$launcher" --launch-immediately &
            bus_launcher_pid=$!
            break
        fi
    done
    if [[ -z "$bus_launcher_pid" ]]; then
        echo "at-spi-bus-launcher not found; relying on D-Bus activation" >&2
    fi

    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    export QT_ACCESSIBILITY=1
    # The test modules import each other; no byte code is left in the
    # source tree.
    export PYTHONDONTWRITEBYTECODE=1
    # pyatspi wraps calls that newer libatspi marks as deprecated; the
    # warnings would drown the test report.
    "$E2E_PYTHON" -W ignore::DeprecationWarning -m unittest discover \
        --start-directory "$here" --pattern '*_e2e.py' --verbose
    exit $?
fi

build_dir="$(realpath "${1:?usage: run_e2e.sh BUILD_DIR [FIXTURES_DIR]}")"
fixtures_dir="$(realpath "${2:-$here/../fixtures/e2e}")"

work="$(mktemp -d "${TMPDIR:-/tmp}/yomikura-e2e.XXXXXX")"
server_dir="$work/server"
xvfb_pid=""
cleanup() {
    bash "$here/../server/stop_server.sh" "$server_dir" || true
    if [[ -n "$xvfb_pid" ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# pyatspi comes from Debian's python3, which may not be the first python3 on
# the PATH.
E2E_PYTHON=""
for candidate in python3 /usr/bin/python3; do
    if command -v "$candidate" >/dev/null && "$candidate" -c 'import pyatspi' 2>/dev/null; then
        E2E_PYTHON="$(command -v "$candidate")"
        break
    fi
done
if [[ -z "$E2E_PYTHON" ]]; then
    echo "No python3 with pyatspi (Debian package python3-pyatspi)" >&2
    exit 1
fi
export E2E_PYTHON

cmake --install "$build_dir" --prefix "$work/install" >/dev/null
export YOMIKURA_E2E_PROGRAM="$work/install/yomikura"
export YOMIKURA_E2E_FIXTURES="$fixtures_dir"
if [[ ! -x "$YOMIKURA_E2E_PROGRAM" ]]; then
    echo "The install left no program at $YOMIKURA_E2E_PROGRAM" >&2
    exit 1
fi

# The library's web server for these tests: the program is started with
# YOMIKURA_SERVER and SSL_CERT_FILE leading to it (e2e_support.py), and work
# archives are served from its document root. It also ends by itself should
# this script be killed before its cleanup can run.
bash "$here/../server/start_server.sh" "$server_dir" --while-parent-runs
export YOMIKURA_E2E_SERVER_ENV="$server_dir/server.env"

# Xvfb picks a free display number itself and writes it to fd 3 once it
# accepts connections. Without -noreset it resets whenever its last client
# leaves (the display check, the accessibility bus launcher), and refuses
# connections meanwhile: the program could then find no display.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 300); do
    if grep -q '[0-9]' "$work/display" 2>/dev/null || ! kill -0 "$xvfb_pid" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
if ! grep -q '[0-9]' "$work/display" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

export DISPLAY=":$(tr -dc '0-9' <"$work/display")"
# Other X servers on the machine may compete for the same number; make sure
# this one is the one that answers before anything connects to it.
if command -v xdpyinfo >/dev/null; then
    for _ in $(seq 100); do
        if xdpyinfo >/dev/null 2>&1; then
            break
        fi
        sleep 0.1
    done
    if ! xdpyinfo >/dev/null 2>&1 || ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "The virtual display $DISPLAY does not answer:" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
fi
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
export LANG=C.UTF-8
unset WAYLAND_DISPLAY
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS

dbus-run-session -- bash "$here/run_e2e.sh" --in-session

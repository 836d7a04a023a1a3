#!/usr/bin/env python3
"""A local web server for the tests and benchmarks: HTTP and HTTPS on 127.0.0.1.

Started by start_server.sh DIR, which makes the certificates first; stopped by
stop_server.sh DIR. Four listening ports, each chosen by the system:

  HTTP_PORT        plain HTTP
  HTTPS_PORT       HTTPS, certificate signed by the test CA (CA_FILE) for
                   IP:127.0.0.1 and DNS:localhost
  UNTRUSTED_PORT   HTTPS with a self-signed certificate for the same names:
                   fails verification against any trust store
  WRONG_NAME_PORT  HTTPS, certificate signed by the test CA but only for
                   DNS:wrong-name.invalid: fails the host name check

All four serve the same routes. HTTP/1.1 with keep-alive, one thread per
connection, so a client that reuses its connection is served on one socket.

Routes (the query is ignored where not mentioned):

  /status/<code>              answers <code> (200-599) with a short text body;
                              no Location header, even for a 3xx
  /redirect?to=<url>&code=C   answers C (default 302) with Location: <url>;
                              <url> is percent-encoded, absolute or relative
  /redirect-loop              302 to /redirect-loop, for ever
  /redirect-chain?hops=N      302 to /redirect-chain?hops=N-1; hops=0 answers
                              200 "arrived", so N redirects end in a 200
  /headers                    200, text/plain: the request line, then each
                              request header as received, "Name: value" CRLF
  <file>                      any other path is a file below ROOT; when
                              ROOT/<path>.redirect exists instead, a 302 to
                              the address it holds
  /stall/<name>.zip           the same as /stall, for callers that take only
                              addresses ending in .zip
  /stall?seconds=S            Content-Length 1000, sends 10 bytes, then
                              nothing for S seconds (default 60), then closes
  /slow-zeros?bytes=N&interval=MS
                              Content-Length N, one zero byte every MS
                              milliseconds (defaults 10 and 100)
  /big?bytes=N                Content-Length N, N zero bytes as fast as possible
  /chunked-big?bytes=N        the same without Content-Length (chunked)
  /html                       200 with a small HTML page, text/html
  /connections                the number of TCP connections accepted so far on
                              the port the request arrived at (total over
                              all clients, so racy when tests run in parallel)
  /connections?tag=T          the number of distinct TCP connections, on any
                              port, that carried a request whose query had
                              tag=T. Tag your own requests with a unique T
                              (static files accept a query too) to count your
                              own connections while other tests run.
  /reset-connections          sets every count above back to zero
  anything else               the file below ROOT (tests keep their files in
                              a subfolder of their own); 404 when missing

The server ends on SIGTERM (stop_server.sh). So that a forgotten server
does not outlive its use, it also ends when the process given by
--watch-pid ends (ctest, for the fixture's server), or, without one, after
--idle-exit seconds without a request (default 900).
"""

import argparse
import functools
import http.server
import itertools
import os
import signal
import socket
import ssl
import sys
import threading
import time
import urllib.parse

CHUNK = 64 * 1024


class Counters:
    """Connection counts shared by all ports' handler threads."""

    def __init__(self):
        self.lock = threading.Lock()
        self.ids = itertools.count(1)
        self.per_port = {}
        self.per_tag = {}
        self.last_request = time.monotonic()

    def connection_opened(self, port):
        with self.lock:
            self.per_port[port] = self.per_port.get(port, 0) + 1
            return next(self.ids)

    def tagged(self, tag, connection_id):
        with self.lock:
            self.per_tag.setdefault(tag, set()).add(connection_id)

    def port_count(self, port):
        with self.lock:
            return self.per_port.get(port, 0)

    def tag_count(self, tag):
        with self.lock:
            return len(self.per_tag.get(tag, ()))

    def reset(self):
        with self.lock:
            self.per_port.clear()
            self.per_tag.clear()

    def touch(self):
        self.last_request = time.monotonic()


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # An idle keep-alive connection is closed after this long.
    timeout = 60
    counters = None  # set on the subclass made per server process
    verbose = False

    def setup(self):
        # Headers and body leave in separate writes; with Nagle's algorithm
        # the body would wait for the client's delayed ACK, 40 ms a response.
        self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        super().setup()
        self.connection_id = self.counters.connection_opened(self.server.server_address[1])

    def log_request(self, code="-", size="-"):
        if self.verbose:
            super().log_request(code, size)

    def do_GET(self):
        self.counters.touch()
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        if url.path != "/connections":  # asking for a count is not part of it
            for tag in query.get("tag", []):
                self.counters.tagged(tag, self.connection_id)
        route = self.route(url.path)
        if route is None:
            self.path = url.path
            moved = self.translate_path(url.path) + ".redirect"
            if os.path.isfile(moved):
                with open(moved, encoding="utf-8") as target:
                    self.answer(302, "", headers=[("Location", target.read().strip())])
                return
            super().do_GET()
        else:
            route(url.path, query)

    def do_HEAD(self):
        self.send_error(405)

    def route(self, path):
        if path.startswith("/status/"):
            return self.status
        if path.startswith("/stall/"):
            return self.stall
        return {
            "/redirect": self.redirect,
            "/redirect-loop": self.redirect_loop,
            "/redirect-chain": self.redirect_chain,
            "/headers": self.echo_headers,
            "/stall": self.stall,
            "/slow-zeros": self.slow_zeros,
            "/big": self.big,
            "/chunked-big": self.chunked_big,
            "/html": self.html,
            "/connections": self.connections,
            "/reset-connections": self.reset_connections,
        }.get(path)

    # --- helpers -------------------------------------------------------------

    @staticmethod
    def number(query, name, default):
        values = query.get(name)
        return int(values[0]) if values else default

    def answer(self, code, body, content_type="text/plain; charset=utf-8", headers=()):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        if code in (204, 304):
            self.end_headers()
            return
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def send_zeros(self, count):
        block = bytes(min(count, CHUNK))
        while count > 0:
            step = min(count, len(block))
            self.wfile.write(block[:step])
            count -= step

    # --- routes --------------------------------------------------------------

    def status(self, path, query):
        code = int(path[len("/status/"):])
        if not 200 <= code <= 599:
            code = 400
        self.answer(code, f"status {code}\n")

    def redirect(self, path, query):
        target = query.get("to", ["/"])[0]
        code = self.number(query, "code", 302)
        self.answer(code, "", headers=[("Location", target)])

    def redirect_loop(self, path, query):
        self.answer(302, "", headers=[("Location", "/redirect-loop")])

    def redirect_chain(self, path, query):
        hops = self.number(query, "hops", 0)
        if hops <= 0:
            self.answer(200, "arrived\n")
        else:
            self.answer(302, "", headers=[("Location", f"/redirect-chain?hops={hops - 1}")])

    def echo_headers(self, path, query):
        lines = [self.requestline] + [f"{name}: {value}" for name, value in self.headers.items()]
        self.answer(200, "".join(line + "\r\n" for line in lines))

    def stall(self, path, query):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", "1000")
        self.end_headers()
        self.wfile.write(bytes(10))
        self.wfile.flush()
        time.sleep(self.number(query, "seconds", 60))
        self.close_connection = True

    def slow_zeros(self, path, query):
        count = self.number(query, "bytes", 10)
        interval = self.number(query, "interval", 100) / 1000
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(count))
        self.end_headers()
        for _ in range(count):
            self.wfile.write(b"\0")
            self.wfile.flush()
            time.sleep(interval)

    def big(self, path, query):
        count = self.number(query, "bytes", 0)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(count))
        self.end_headers()
        self.send_zeros(count)

    def chunked_big(self, path, query):
        count = self.number(query, "bytes", 0)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        block = bytes(CHUNK)
        while count > 0:
            step = min(count, CHUNK)
            self.wfile.write(b"%x\r\n" % step + block[:step] + b"\r\n")
            count -= step
        self.wfile.write(b"0\r\n\r\n")

    def html(self, path, query):
        page = ("<!DOCTYPE html>\n<html><head><title>Not here</title></head>"
                "<body><p>This is a web page, not an archive.</p></body></html>\n")
        self.answer(200, page, "text/html; charset=utf-8")

    def connections(self, path, query):
        tags = query.get("tag")
        if tags:
            count = self.counters.tag_count(tags[0])
        else:
            count = self.counters.port_count(self.server.server_address[1])
        self.answer(200, f"{count}\n")

    def reset_connections(self, path, query):
        self.counters.reset()
        self.answer(200, "reset\n")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    # Benchmarks open connections quickly; the default backlog of 5 is short.
    request_queue_size = 64

    def __init__(self, handler, tls_context=None):
        super().__init__(("127.0.0.1", 0), handler)
        self.tls_context = tls_context

    def finish_request(self, request, client_address):
        # The handshake runs on the connection's own thread, so a client that
        # stalls or fails it does not hold up the accept loop.
        if self.tls_context is not None:
            try:
                request = self.tls_context.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        error = sys.exc_info()[1]
        if isinstance(error, (ConnectionError, ssl.SSLError, socket.timeout, TimeoutError)):
            return
        super().handle_error(request, client_address)


def tls_context(cert, key):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


def write_env(path, values):
    temporary = path + ".tmp"
    with open(temporary, "w") as out:
        for name, value in values.items():
            out.write(f"{name}={value}\n")
    os.replace(temporary, path)


def process_alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return True


def wait_while_used(counters, idle_exit, watch_pid):
    if watch_pid:
        while process_alive(watch_pid):
            time.sleep(1)
        return
    while time.monotonic() - counters.last_request <= idle_exit:
        time.sleep(min(idle_exit, 10))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("dir", help="folder with the certificates; gets server.env and root/")
    parser.add_argument("--idle-exit", type=float, default=900)
    parser.add_argument("--watch-pid", type=int, default=0)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()

    folder = os.path.abspath(args.dir)
    root = os.path.join(folder, "root")
    os.makedirs(root, exist_ok=True)

    def at(name):
        return os.path.join(folder, name)

    counters = Counters()
    served = type("ServedHandler", (Handler,), {"counters": counters, "verbose": args.verbose})
    handler = functools.partial(served, directory=root)

    servers = {
        "HTTP_PORT": Server(handler),
        "HTTPS_PORT": Server(handler, tls_context(at("server.crt"), at("server.key"))),
        "UNTRUSTED_PORT": Server(handler, tls_context(at("untrusted.crt"), at("untrusted.key"))),
        "WRONG_NAME_PORT": Server(handler, tls_context(at("wrong-name.crt"), at("wrong-name.key"))),
    }
    for server in servers.values():
        threading.Thread(target=server.serve_forever, daemon=True).start()

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    env = {name: server.server_address[1] for name, server in servers.items()}
    env.update(CA_FILE=at("ca.crt"), ROOT=root, PID=os.getpid())
    write_env(at("server.env"), env)
    try:
        wait_while_used(counters, args.idle_exit, args.watch_pid)
    finally:
        # A stale server.env would name ports nobody listens on.
        os.remove(at("server.env"))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Local cloud server for development and tests (Python standard library only).

Serves the signed cloud API ("POST /api.php?act=ini&app=ID&xxxxx00000") with
RC4 and MD5 as the program speaks it, and checks what it receives: the path's
form, the user agent, the content type and form encoding of the body, the
signature and the time stamp. A bad request gets an error envelope, as a real
server would answer. What a good request gets is chosen by a scenario of
scenarios.json (--scenario), switchable at run time through
GET /_control/scenario?name=NAME; GET /_control/stats tells how many API
requests arrived, how many "ini" answers went out to the end, and how many
requests stalled (sent what they would and stopped answering). A scenario
with "trickle": S sends its answer's headers at once and the body in pieces
over S seconds (a late answer that no single read waits long for); one with
"stall_after": N sends the headers and N bytes of the body, then nothing for
"stall_seconds" (120 unless given).

Also serves the download service ("GET /extend/api/download.php" with
"?action=list", "?file=KEY" and "?action=complete&file=KEY") and files under
"/files/NAME". Files are put there by "POST /_control/file?name=NAME" (with
"&sign=1" the body is Authenticode-signed first, with osslsigncode and a
self-signed test certificate); "GET /_control/download?NAME=VALUE&..." sets
how the service answers (see DOWNLOAD_DEFAULTS; "reset=1" restores them) and
"GET /_control/downloads" lists the requests it received. "POST
/_control/file?name=NAME&size=N" with no body serves N bytes of a fixed
pattern under that name, made as they are sent (files far larger than
anything kept in memory).

Listens on 127.0.0.1 only and stops by itself after --lifetime seconds.

    python3 tests/cloud_server/server.py --port 8765 --scenario no-update --lifetime 600

A whole update from the local server: scenario "update-key" names the
download-service key updates/new.exe, served with
"--file updates/new.exe=PATH --sign-files".
"""

import argparse
import hashlib
import shutil
import subprocess
import tempfile
import http.server
import json
import os
import re
import sys
import threading
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_SCENARIOS = os.path.join(HERE, "scenarios.json")
MAX_LIFETIME = 3600.0
MAX_BODY = 64 * 1024
USER_AGENT = "BremsaVerify/1.0"
CLOCK_SKEW = 300  # seconds a time stamp may differ from the server's clock
MAX_FILE = 64 * 1024 * 1024
DOWNLOAD_PATH = "/extend/api/download.php"
DOWNLOAD_AGENT_RE = re.compile(r"^TonfelSpectrum/[0-9A-Za-z.]+$")
FILE_AGENT_RE = re.compile(r"^TonfelSpectrum(?:Updater)?/[0-9A-Za-z.]+$")
NOTICE_AGENT = "TonfelSpectrum"
KEY_RE = re.compile(r"^(?:[A-Za-z0-9._~-]|%[0-9A-F]{2})+$")

# How the download service answers; changed through /_control/download.
DOWNLOAD_DEFAULTS = {
    # The catalogue: status, and the JSON body text (raw) it sends.
    "list_status": 200,
    "list_body": '{"code":0,"data":[{"key":"tools/a1","software_name":"Tool.EXE"},'
                 '{"key":"b2","software_name":"readme.txt"}]}',
    # Signed addresses: status; form "escaped" (slashes as \\/), "plain",
    # "missing" (no signed_url), "malformed" (no closing quote) or "url"
    # (the text of signed_url below, as it is).
    "signed_status": 200,
    "signed_form": "escaped",
    "signed_url": "",
    # Files: "no_length" sends no Content-Length, "cut" hangs up half-way.
    "file_mode": "normal",
    # Bytes of padding ("pad" field) added to the catalogue or signed-address answer.
    "list_pad": 0,
    "signed_pad": 0,
    # A request that gets no answer for stall_seconds: "list", "signed", or
    # "file" (headers and half of the body are sent, then nothing more).
    "stall": "",
    "stall_seconds": 60.0,
}

PATH_RE = re.compile(r"^/api\.php\?act=([^&]*)&app=([^&]*)&[A-Za-z]{5}[0-9]{5}$")
FORM_RE = re.compile(r"^(?:[A-Za-z0-9=&._-]|%[0-9A-F]{2})*$")
INNER_RE = re.compile(r"^(?:(.*)&)?t=([0-9]+)&sign=([0-9a-f]{32})$", re.S)


def rc4(data: bytes, key: bytes) -> bytes:
    if not data or not key:
        return data
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    out = bytearray(len(data))
    i = j = 0
    for n, byte in enumerate(data):
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out[n] = byte ^ s[(s[i] + s[j]) & 0xFF]
    return bytes(out)


def md5_hex(text: bytes) -> str:
    return hashlib.md5(text).hexdigest()


def padded(body: str, pad: int) -> bytes:
    """A JSON object body with a "pad" field of pad bytes put in front."""
    if pad <= 0:
        return body.encode("utf-8")
    return b'{"pad":"' + b"x" * pad + b'",' + body[1:].encode("utf-8")


PATTERN_BLOCK = bytes(range(256)) * 4096  # 1 MiB


def pattern_bytes(start: int, end: int) -> bytes:
    """Bytes start..end of a synthetic file: byte i is i mod 256."""
    offset = start % 256
    return (PATTERN_BLOCK[offset:] + PATTERN_BLOCK[:offset])[: end - start]


class CloudState:
    """Configuration and counters shared by the request threads."""

    def __init__(self, config, scenario):
        self.config = config
        self.keys = config["keys"]
        self.lock = threading.Lock()
        self.scenario = scenario
        self.api_requests = 0
        self.ini_answers = 0  # "ini" answers sent to the end
        self.refused = 0
        self.stalls = 0  # requests that stopped answering, counted once their bytes were sent
        self.download = dict(DOWNLOAD_DEFAULTS)
        self.files = {}
        self.synthetic = {}  # name -> size of a pattern file
        self.download_log = []  # [path, user agent, verdict]

    def select(self, name):
        if name not in self.config["scenarios"]:
            return False
        with self.lock:
            self.scenario = name
        return True

    def current(self):
        with self.lock:
            return self.scenario, dict(self.config["scenarios"][self.scenario])


def envelope(code, msg_text, cipher_key, escape_unicode=False):
    """An envelope whose msg is the code page 936 text, RC4-enciphered, in hex."""
    if isinstance(msg_text, str):
        payload = msg_text.encode("gbk")
    else:
        payload = json.dumps(msg_text, ensure_ascii=escape_unicode, separators=(",", ":")).encode("gbk")
    if cipher_key:
        msg = rc4(payload, cipher_key.encode("ascii")).hex()
    else:
        msg = payload.decode("gbk")
    return json.dumps({"code": code, "msg": msg}, ensure_ascii=False, separators=(",", ":")).encode("utf-8")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "TonfelCloudTest/1.0"

    def log_message(self, fmt, *args):
        if self.server.verbose:
            sys.stderr.write("cloud-server: " + (fmt % args) + "\n")

    # -- plumbing ---------------------------------------------------------

    def send(self, status, body, content_type="application/json; charset=utf-8", declared_length=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body) if declared_length is None else declared_length))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()
        self.close_connection = True

    def refuse(self, code, text):
        state = self.server.state
        with state.lock:
            state.refused += 1
        self.send(200, envelope(code, text, state.keys["cipher_key"]))

    def not_found(self):
        self.send(404, b"<html><body><h1>404 Not Found</h1></body></html>", "text/html")

    # -- control ----------------------------------------------------------

    def do_GET(self):
        parsed = urllib.parse.urlsplit(self.path)
        state = self.server.state
        if parsed.path == "/_control/scenario":
            name = urllib.parse.parse_qs(parsed.query).get("name", [""])[0]
            if state.select(name):
                self.send(200, b"ok", "text/plain")
            else:
                self.send(404, b"unknown scenario", "text/plain")
        elif parsed.path == "/_control/stats":
            with state.lock:
                stats = {"api_requests": state.api_requests, "ini_answers": state.ini_answers,
                         "refused": state.refused, "stalls": state.stalls, "scenario": state.scenario}
            self.send(200, json.dumps(stats).encode("ascii"))
        elif parsed.path == "/_control/download":
            query = urllib.parse.parse_qs(parsed.query, keep_blank_values=True)
            with state.lock:
                if "reset" in query:
                    state.download = dict(DOWNLOAD_DEFAULTS)
                    state.download_log = []
                for name, values in query.items():
                    if name in DOWNLOAD_DEFAULTS:
                        kind = type(DOWNLOAD_DEFAULTS[name])
                        state.download[name] = kind(values[0])
            self.send(200, b"ok", "text/plain")
        elif parsed.path == "/_control/downloads":
            with state.lock:
                log = list(state.download_log)
            self.send(200, json.dumps(log, ensure_ascii=True).encode("ascii"))
        elif parsed.path == DOWNLOAD_PATH:
            self.answer_download(parsed.query)
        elif parsed.path.startswith("/files/"):
            self.answer_file(parsed.path[len("/files/"):])
        else:
            self.log_download("unknown")
            self.not_found()

    # -- the download service ---------------------------------------------

    def log_download(self, verdict):
        state = self.server.state
        with state.lock:
            state.download_log.append([self.path, self.headers.get("User-Agent", ""), verdict])

    def answer_download(self, query):
        state = self.server.state
        agent = self.headers.get("User-Agent", "")
        with state.lock:
            config = dict(state.download)
        if self.headers.get("Content-Length") not in (None, "0"):
            self.log_download("body")
            self.send(400, b"no body expected", "text/plain")
            return
        match = re.fullmatch(r"action=list", query) and "list"
        match = match or (re.fullmatch(r"file=([^&]*)", query) and "file")
        match = match or (re.fullmatch(r"action=complete&file=([^&]*)", query) and "complete")
        if not match:
            self.log_download("bad query")
            self.send(400, b'{"code":400,"msg":"bad query"}')
            return
        if match == "complete":
            ok = agent == NOTICE_AGENT
        else:
            ok = bool(DOWNLOAD_AGENT_RE.match(agent))
        if not ok:
            self.log_download("agent")
            self.send(403, b'{"code":403,"msg":"client not accepted"}')
            return
        key = query.split("file=", 1)[1] if match != "list" else ""
        if match != "list" and not KEY_RE.match(key):
            self.log_download("key")
            self.send(400, b'{"code":400,"msg":"bad key"}')
            return
        self.log_download(match)
        if config["stall"] == {"list": "list", "file": "signed"}.get(match):
            self.stall(config)
            return
        if match == "list":
            self.send(config["list_status"], padded(config["list_body"], config["list_pad"]))
        elif match == "complete":
            self.send(200, b'{"code":0}')
        else:
            self.answer_signed(config, urllib.parse.unquote(key))

    def answer_signed(self, config, key):
        status = config["signed_status"]
        if status != 200:
            self.send(status, b'{"code":%d,"msg":"error"}' % status)
            return
        host, port = self.server.server_address[:2]
        url = config["signed_url"] or "http://%s:%d/files/%s?sig=%s" % (
            host, port, urllib.parse.quote(key, safe=""), md5_hex(key.encode("utf-8"))[:8])
        form = config["signed_form"]
        if form == "missing":
            body = '{"code":0,"url":"%s"}' % url
        elif form == "malformed":
            body = '{"code":0,"signed_url":"%s' % url
        else:
            text = url.replace("/", "\\/") if form == "escaped" else url
            body = '{"code":0,"signed_url":"%s","expires":600}' % text
        self.send(200, padded(body, config["signed_pad"]))

    def stall(self, config):
        """Keeps the connection open without answering (more)."""
        state = self.server.state
        with state.lock:
            state.stalls += 1
        time.sleep(max(0.0, min(float(config["stall_seconds"]), 600.0)))
        self.close_connection = True

    def answer_file(self, name):
        state = self.server.state
        agent = self.headers.get("User-Agent", "")
        if not FILE_AGENT_RE.match(agent):
            self.log_download("agent")
            self.send(403, b"client not accepted", "text/plain")
            return
        with state.lock:
            data = state.files.get(urllib.parse.unquote(name))
            size = state.synthetic.get(urllib.parse.unquote(name))
            mode = state.download["file_mode"]
            config = dict(state.download)
        if size is not None:
            self.log_download("file")
            self.send_synthetic(size)
            return
        if data is None:
            self.log_download("missing")
            self.not_found()
            return
        self.log_download("file")
        if config["stall"] == "file":
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.stall(config)
            return
        if mode == "no_length":
            # HTTP/1.0 style: the body ends when the connection closes.
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Connection", "close")
            self.end_headers()
            for start in range(0, len(data), 65536):
                self.wfile.write(data[start:start + 65536])
            self.wfile.flush()
            self.close_connection = True
        elif mode == "cut":
            self.send(200, data[: len(data) // 2], "application/octet-stream", declared_length=len(data))
            self.connection.shutdown(2)
        else:
            self.send(200, data, "application/octet-stream")

    def send_synthetic(self, size):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(size))
        self.send_header("Connection", "close")
        self.end_headers()
        for start in range(0, size, len(PATTERN_BLOCK)):
            self.wfile.write(pattern_bytes(start, min(size, start + len(PATTERN_BLOCK))))
        self.wfile.flush()
        self.close_connection = True

    def store_file(self, query):
        state = self.server.state
        args = urllib.parse.parse_qs(query)
        name = args.get("name", [""])[0]
        length = int(self.headers.get("Content-Length") or 0)
        if name and "size" in args and length == 0:
            with state.lock:
                state.synthetic[name] = max(0, int(args["size"][0]))
                state.files.pop(name, None)
            self.send(200, b"ok", "text/plain")
            return
        if not name or length < 0 or length > MAX_FILE:
            self.send(400, b"bad file", "text/plain")
            return
        data = self.rfile.read(length)
        signer = args.get("sign", ["0"])[0]
        if signer in ("1", "2"):
            data = self.server.sign(data, int(signer))
            if data is None:
                self.send(500, b"signing failed", "text/plain")
                return
        with state.lock:
            state.files[name] = data
            state.synthetic.pop(name, None)
        self.send(200, b"ok", "text/plain")

    # -- the API ----------------------------------------------------------

    def do_POST(self):
        state = self.server.state
        keys = state.keys
        parsed = urllib.parse.urlsplit(self.path)
        if parsed.path == "/_control/file":
            self.store_file(parsed.query)
            return
        if not self.path.startswith("/api.php"):
            self.not_found()
            return
        length = int(self.headers.get("Content-Length") or 0)
        if length < 0 or length > MAX_BODY:
            self.send(413, b"", "text/plain")
            return
        body = self.rfile.read(length)
        with state.lock:
            state.api_requests += 1

        match = PATH_RE.match(self.path)
        if not match:
            self.refuse(400, "请求地址格式错误")
            return
        act, app = match.group(1), match.group(2)
        if self.headers.get("User-Agent") != USER_AGENT:
            self.refuse(403, "客户端不被接受")
            return
        if self.headers.get("Content-Type") != "application/x-www-form-urlencoded":
            self.refuse(400, "请求格式错误")
            return
        try:
            text = body.decode("ascii")
        except UnicodeDecodeError:
            text = None
        if text is None or not FORM_RE.match(text):
            self.refuse(400, "请求编码错误")
            return

        inner = self.inner_body(text)
        if inner is None:
            self.refuse(401, "签名校验失败")
            return
        verdict = self.check_signature(inner)
        if verdict:
            self.refuse(*verdict)
            return
        if app != keys["app_id"]:
            self.refuse(404, "应用不存在")
            return
        if act != "ini":
            self.refuse(400, "未知接口")
            return
        self.answer_ini()

    def inner_body(self, text):
        """The signed text: deciphered from data=HEX&sign=S, or the clear body."""
        cipher_key = self.server.state.keys["cipher_key"]
        fields = text.split("&")
        if not cipher_key:
            return urllib.parse.unquote_to_bytes(text).decode("utf-8", "replace")
        if len(fields) != 2 or not fields[0].startswith("data=") or not fields[1].startswith("sign="):
            return None
        data = urllib.parse.unquote(fields[0][5:])
        outer_sign = urllib.parse.unquote(fields[1][5:])
        if len(data) % 2 or not re.fullmatch(r"[0-9a-f]*", data):
            return None
        inner = rc4(bytes.fromhex(data), cipher_key.encode("ascii")).decode("utf-8", "replace")
        match = INNER_RE.match(inner)
        if not match or match.group(3) != outer_sign:
            return None
        return inner

    def check_signature(self, inner):
        sign_key = self.server.state.keys["sign_key"]
        match = INNER_RE.match(inner)
        if not match:
            return 401, "签名校验失败"
        signed_part = inner[: inner.rindex("&sign=")]
        if sign_key and md5_hex((signed_part + "&" + sign_key).encode("utf-8")) != match.group(3):
            return 401, "签名校验失败"
        if abs(int(match.group(2)) - int(time.time())) > CLOCK_SKEW:
            return 408, "请求已过期"
        return None

    def answer_ini(self):
        state = self.server.state
        _, scenario = state.current()
        cipher_key = state.keys["cipher_key"]
        delay = float(scenario.get("delay", 0))
        if delay > 0:
            time.sleep(min(delay, 30.0))
        status = int(scenario.get("status", 200))
        if "raw" in scenario:
            self.send(status, scenario["raw"].encode("utf-8"), "text/html; charset=utf-8")
            return
        if "payload_hex" in scenario:
            # Bytes as they are, valid code page 936 or not.
            payload = bytes.fromhex(scenario["payload_hex"])
            msg = rc4(payload, cipher_key.encode("ascii")).hex() if cipher_key else payload.decode("latin-1")
            self.send(status, json.dumps({"code": 200, "msg": msg}, separators=(",", ":")).encode("utf-8"))
            return
        if "message" in scenario:
            self.send(status, envelope(int(scenario.get("code", 200)), scenario["message"], cipher_key))
            return

        info = dict(state.config["info"])
        for key, value in scenario.get("info", {}).items():
            if value is None:
                info.pop(key, None)
            else:
                info[key] = value
        if scenario.get("pad_notes"):
            info["app_nshow"] = "x" * int(scenario["pad_notes"])
        escape = bool(scenario.get("escape_unicode", False))
        code = int(scenario.get("code", 200))
        if scenario.get("msg_form") == "object":
            body = json.dumps({"code": code, "msg": info}, ensure_ascii=escape, separators=(",", ":")).encode("utf-8")
        else:
            body = envelope(code, info, cipher_key, escape)
        if scenario.get("cut"):
            # Promise more than is sent, then hang up: a cut answer.
            self.send(status, body[: len(body) // 2], declared_length=len(body))
            self.connection.shutdown(2)
            return
        if "stall_after" in scenario:
            self.send_response(status)
            self.send_header("Content-Type", "application/json; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[: int(scenario["stall_after"])])
            self.wfile.flush()
            self.stall({"stall_seconds": scenario.get("stall_seconds", 120.0)})
            return
        if scenario.get("trickle"):
            self.send_slowly(status, body, float(scenario["trickle"]))
        else:
            self.send(status, body)
        with state.lock:
            state.ini_answers += 1

    def send_slowly(self, status, body, seconds):
        """Headers at once, then the body in pieces a second apart, the last
        one after the given time: a late answer that no read waits long for."""
        self.send_response(status)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.flush()
        pieces = max(1, int(min(seconds, 30.0)))
        step = -(-len(body) // pieces)
        for at in range(0, len(body), step):
            time.sleep(min(seconds, 30.0) / pieces)
            self.wfile.write(body[at:at + step])
            self.wfile.flush()
        self.close_connection = True


class CloudServer(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # A client that gives up (a cut or over-long answer) is expected here.
        if isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError)):
            return
        super().handle_error(request, client_address)

    def __init__(self, port, state, verbose=False):
        # Set before binding: a failed bind calls server_close.
        self.sign_lock = threading.Lock()
        self.signer_dirs = {}
        super().__init__(("127.0.0.1", port), Handler)
        self.state = state
        self.verbose = verbose

    def sign(self, data, signer=1):
        """Authenticode-signs a PE file with self-signed test certificate 1 or
        2 (each made once per server; both named "Tonfel Test Signer", with keys
        of their own); None when the tools are missing or fail."""
        with self.sign_lock:
            try:
                folder = self.signer_dirs.get(signer)
                if folder is None:
                    folder = tempfile.mkdtemp(prefix="tonfel-signer-")
                    try:
                        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                                        "-subj", "/CN=Tonfel Test Signer", "-keyout", os.path.join(folder, "key.pem"),
                                        "-out", os.path.join(folder, "cert.pem")],
                                       check=True, capture_output=True, timeout=60)
                    except (OSError, subprocess.SubprocessError):
                        shutil.rmtree(folder, ignore_errors=True)
                        raise
                    self.signer_dirs[signer] = folder
                source = os.path.join(folder, "in.exe")
                target = os.path.join(folder, "out.exe")
                with open(source, "wb") as f:
                    f.write(data)
                if os.path.exists(target):
                    os.remove(target)
                subprocess.run(["osslsigncode", "sign", "-certs", os.path.join(folder, "cert.pem"),
                                "-key", os.path.join(folder, "key.pem"), "-in", source, "-out", target],
                               check=True, capture_output=True, timeout=60)
                with open(target, "rb") as f:
                    return f.read()
            except (OSError, subprocess.SubprocessError):
                return None

    def server_close(self):
        super().server_close()
        for folder in self.signer_dirs.values():
            shutil.rmtree(folder, ignore_errors=True)
        self.signer_dirs = {}


def load_config(path, app_id=None, sign_key=None, cipher_key=None):
    with open(path, encoding="utf-8") as f:
        config = json.load(f)
    if app_id is not None:
        config["keys"]["app_id"] = app_id
    if sign_key is not None:
        config["keys"]["sign_key"] = sign_key
    if cipher_key is not None:
        config["keys"]["cipher_key"] = cipher_key
    return config


def start(port=0, scenario="no-update", lifetime=300.0, scenarios_path=DEFAULT_SCENARIOS, verbose=False, **keys):
    """Starts the server on a thread; returns it (server.server_address[1] is the port).
    It shuts itself down after lifetime seconds."""
    config = load_config(scenarios_path, **keys)
    if scenario not in config["scenarios"]:
        raise SystemExit("unknown scenario %r; known: %s" % (scenario, ", ".join(sorted(config["scenarios"]))))
    server = CloudServer(port, CloudState(config, scenario), verbose)
    thread = threading.Thread(target=server.serve_forever, name="cloud-server", daemon=True)
    thread.start()
    timer = threading.Timer(max(0.1, min(float(lifetime), MAX_LIFETIME)), server.shutdown)
    timer.daemon = True
    timer.start()
    server.stop_timer = timer
    server.thread = thread
    return server


def stop(server):
    server.stop_timer.cancel()
    server.shutdown()
    server.server_close()
    server.thread.join(5)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Local cloud server for TonfelSpectrum (127.0.0.1 only).")
    parser.add_argument("--port", type=int, default=0, help="port to listen on (0: a free one, printed)")
    parser.add_argument("--scenario", default="no-update", help="answer of the ini query (see scenarios.json)")
    parser.add_argument("--lifetime", type=float, default=300.0, help="seconds until it stops by itself (max 3600)")
    parser.add_argument("--scenarios", default=DEFAULT_SCENARIOS, help="scenario file")
    parser.add_argument("--port-file", help="write the port into this file once listening")
    parser.add_argument("--app-id")
    parser.add_argument("--sign-key")
    parser.add_argument("--cipher-key")
    parser.add_argument("--verbose", action="store_true", help="log each request to stderr")
    parser.add_argument("--list", action="store_true", help="list the scenarios and exit")
    parser.add_argument("--file", action="append", default=[], metavar="NAME=PATH",
                        help="serve PATH under /files/NAME (repeatable)")
    parser.add_argument("--sign-files", action="store_true", help="Authenticode-sign the --file files first")
    args = parser.parse_args(argv)
    if args.list:
        print("\n".join(sorted(load_config(args.scenarios)["scenarios"])))
        return 0
    server = start(args.port, args.scenario, args.lifetime, args.scenarios, args.verbose,
                   app_id=args.app_id, sign_key=args.sign_key, cipher_key=args.cipher_key)
    port = server.server_address[1]
    for entry in args.file:
        name, _, path = entry.partition("=")
        with open(path, "rb") as f:
            data = f.read()
        if args.sign_files:
            data = server.sign(data)
            if data is None:
                raise SystemExit("signing %s failed (osslsigncode and openssl needed)" % path)
        with server.state.lock:
            server.state.files[name] = data
    if args.port_file:
        with open(args.port_file + ".tmp", "w") as f:
            f.write(str(port))
        os.replace(args.port_file + ".tmp", args.port_file)
    print("cloud server on http://127.0.0.1:%d (scenario %s, stops after %g s)" % (port, args.scenario,
          min(args.lifetime, MAX_LIFETIME)), flush=True)
    try:
        server.thread.join()
    except KeyboardInterrupt:
        pass
    stop(server)
    return 0


if __name__ == "__main__":
    sys.exit(main())

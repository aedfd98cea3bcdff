#!/usr/bin/env python3
"""Checks of the local cloud server itself: it accepts what the program sends
and refuses, with an error envelope, what it must not accept."""

import json
import os
import shutil
import sys
import time
import unittest
import urllib.error
import urllib.request

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import server as cloud  # noqa: E402

KEYS = cloud.load_config(cloud.DEFAULT_SCENARIOS)["keys"]
# The bound of a wait for something a sound server does: only a broken one reaches it.
SIGN_TIMEOUT = 60


def form_encode(text):
    keep = set(b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789=&._-")
    return "".join(chr(b) if b in keep else "%%%02X" % b for b in text.encode("utf-8"))


def request_body(stamp=None, sign_key=KEYS["sign_key"], cipher_key=KEYS["cipher_key"]):
    body = "t=%d" % (int(time.time()) if stamp is None else stamp)
    sign = cloud.md5_hex((body + "&" + sign_key).encode()) if sign_key else ""
    if sign:
        body += "&sign=" + sign
    data = cloud.rc4(body.encode(), cipher_key.encode()).hex()
    return form_encode("data=" + data + "&sign=" + sign)


class ServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = cloud.start(0, "no-update", 600)
        cls.base = "http://127.0.0.1:%d" % cls.server.server_address[1]

    @classmethod
    def tearDownClass(cls):
        cloud.stop(cls.server)

    def post(self, body, path="/api.php?act=ini&app=10030&abcDE12345", agent="BremsaVerify/1.0",
             content_type="application/x-www-form-urlencoded"):
        req = urllib.request.Request(self.base + path, data=body.encode("ascii"), method="POST",
                                     headers={"User-Agent": agent, "Content-Type": content_type})
        try:
            with urllib.request.urlopen(req, timeout=SIGN_TIMEOUT) as resp:
                return resp.status, resp.read()
        except urllib.error.HTTPError as e:
            return e.code, e.read()

    def select(self, name):
        with urllib.request.urlopen(self.base + "/_control/scenario?name=" + name, timeout=SIGN_TIMEOUT) as resp:
            self.assertEqual(resp.read(), b"ok")

    def decode(self, raw):
        env = json.loads(raw.decode("utf-8"))
        text = cloud.rc4(bytes.fromhex(env["msg"]), KEYS["cipher_key"].encode()).decode("gbk")
        return env["code"], text

    def test_good_request_gets_the_scenario(self):
        self.select("no-update")
        status, raw = self.post(request_body())
        self.assertEqual(status, 200)
        code, text = self.decode(raw)
        self.assertEqual(code, 200)
        self.assertEqual(json.loads(text)["app_bb"], "3.2")
        self.assertIn("奥维克科技", text)  # raw GBK text, not escaped

    def test_trickled_answer_arrives_whole_and_late(self):
        scenarios = self.server.state.config["scenarios"]
        scenarios["trickle-test"] = {"info": {"app_bb": "3.3"}, "trickle": 2.0}
        self.select("trickle-test")
        try:
            before = self.stats()["ini_answers"]
            started = time.monotonic()
            status, raw = self.post(request_body())
            elapsed = time.monotonic() - started
        finally:
            self.select("no-update")
            del scenarios["trickle-test"]
        self.assertEqual(status, 200)
        code, text = self.decode(raw)
        self.assertEqual(code, 200)
        self.assertEqual(json.loads(text)["app_bb"], "3.3")
        self.assertGreaterEqual(elapsed, 1.5)
        self.assertEqual(self.stat_once_changed("ini_answers", before), before + 1)

    def test_stalled_answer_sends_its_first_bytes_and_stops(self):
        scenarios = self.server.state.config["scenarios"]
        # The stall outlasts the client's 1 s time-out many times over.
        scenarios["stall-test"] = {"stall_after": 5, "stall_seconds": 120}
        self.select("stall-test")
        try:
            before = self.stats()["stalls"]
            req = urllib.request.Request(self.base + "/api.php?act=ini&app=10030&abcDE12345",
                                         data=request_body().encode("ascii"), method="POST",
                                         headers={"User-Agent": "BremsaVerify/1.0",
                                                  "Content-Type": "application/x-www-form-urlencoded"})
            with urllib.request.urlopen(req, timeout=1) as resp:
                self.assertGreater(int(resp.headers["Content-Length"]), 5)
                self.assertEqual(resp.read(5), b'{"cod')
                with self.assertRaises(TimeoutError):
                    resp.read(1)
            self.assertEqual(self.stat_once_changed("stalls", before), before + 1)
        finally:
            self.select("no-update")
            del scenarios["stall-test"]

    def stats(self):
        with urllib.request.urlopen(self.base + "/_control/stats", timeout=SIGN_TIMEOUT) as resp:
            return json.loads(resp.read().decode("ascii"))

    def stat_once_changed(self, name, before):
        """The counter once it differs from before: the server counts a request
        after its last bytes went out, which the client may see first."""
        deadline = time.monotonic() + SIGN_TIMEOUT
        while self.stats()[name] == before and time.monotonic() < deadline:
            time.sleep(0.05)
        return self.stats()[name]

    def test_update_scenario_escapes_unicode(self):
        self.select("update")
        code, text = self.decode(self.post(request_body())[1])
        self.select("no-update")
        self.assertEqual(code, 200)
        self.assertIn("\\u4fee", text)
        self.assertEqual(json.loads(text)["app_bb"], "3.3")

    def test_refusals_are_error_envelopes(self):
        self.select("no-update")
        good = request_body()
        cases = [
            ("bad signature", request_body(sign_key="0" * 32), {}, 401, "签名校验失败"),
            ("wrong cipher key", request_body(cipher_key="X" * 32), {}, 401, "签名校验失败"),
            ("unsigned", request_body(sign_key=""), {}, 401, "签名校验失败"),
            ("old time stamp", request_body(stamp=int(time.time()) - 3600), {}, 408, "请求已过期"),
            ("user agent", good, {"agent": "curl/8"}, 403, "客户端不被接受"),
            ("content type", good, {"content_type": "text/plain"}, 400, "请求格式错误"),
            ("form encoding", good.replace("data=", "data=%2a"), {}, 400, "请求编码错误"),
            ("lower-case escape", good + "%2a", {}, 400, "请求编码错误"),
            ("path suffix", good, {"path": "/api.php?act=ini&app=10030&abc12"}, 400, "请求地址格式错误"),
            ("unknown app", good, {"path": "/api.php?act=ini&app=1&abcDE12345"}, 404, "应用不存在"),
            ("unknown act", good, {"path": "/api.php?act=zz&app=10030&abcDE12345"}, 400, "未知接口"),
        ]
        for name, body, extra, code, text in cases:
            with self.subTest(name):
                status, raw = self.post(body, **extra)
                self.assertEqual(status, 200)
                self.assertEqual(self.decode(raw), (code, text))

    def test_error_statuses(self):
        for name, status in [("not-found-empty", 404), ("http-500", 500), ("empty", 200)]:
            with self.subTest(name):
                self.select(name)
                self.assertEqual(self.post(request_body())[0], status)
        self.select("no-update")

    def test_unknown_scenario_and_path(self):
        with self.assertRaises(urllib.error.HTTPError):
            urllib.request.urlopen(self.base + "/_control/scenario?name=nope", timeout=SIGN_TIMEOUT)
        self.assertEqual(self.post(request_body(), path="/other")[0], 404)

    def get(self, path, agent="TonfelSpectrum/3.2"):
        req = urllib.request.Request(self.base + path, headers={"User-Agent": agent})
        try:
            with urllib.request.urlopen(req, timeout=SIGN_TIMEOUT) as resp:
                return resp.status, resp.read()
        except urllib.error.HTTPError as e:
            return e.code, e.read()

    def store(self, name, data, sign=False):
        req = urllib.request.Request(self.base + "/_control/file?name=%s%s" % (name, "&sign=1" if sign else ""),
                                     data=data, method="POST")
        with urllib.request.urlopen(req, timeout=SIGN_TIMEOUT) as resp:
            return resp.status

    def test_download_service(self):
        self.get("/_control/download?reset=1")
        status, body = self.get("/extend/api/download.php?action=list")
        self.assertEqual(status, 200)
        self.assertEqual(json.loads(body)["data"][0]["key"], "tools/a1")
        self.assertEqual(self.get("/extend/api/download.php?action=list", agent="TonfelSpectrum")[0], 403)
        self.assertEqual(self.get("/extend/api/download.php?action=zz")[0], 400)

        self.assertEqual(self.store("tools/a1", b"MZ tool bytes"), 200)
        status, body = self.get("/extend/api/download.php?file=tools%2Fa1")
        self.assertEqual(status, 200)
        self.assertIn(b'"signed_url":"http:\\/\\/127.0.0.1:', body)
        url = json.loads(body)["signed_url"]
        self.assertEqual(self.get(url[len(self.base):], agent="TonfelSpectrumUpdater/3.2"), (200, b"MZ tool bytes"))
        self.assertEqual(self.get(url[len(self.base):], agent="curl/8")[0], 403)
        self.assertEqual(self.get("/extend/api/download.php?file=a/b")[0], 400)  # not encoded

        self.assertEqual(self.get("/extend/api/download.php?action=complete&file=tools%2Fa1")[0], 403)
        self.assertEqual(self.get("/extend/api/download.php?action=complete&file=tools%2Fa1",
                                  agent="TonfelSpectrum")[0], 200)
        self.get("/_control/download?signed_status=404&list_status=500")
        self.assertEqual(self.get("/extend/api/download.php?file=x")[0], 404)
        self.assertEqual(self.get("/extend/api/download.php?action=list")[0], 500)
        self.get("/_control/download?signed_form=missing")
        self.assertNotIn(b"signed_url", self.get("/extend/api/download.php?file=x")[1].replace(b"_url", b""))
        log = json.loads(self.get("/_control/downloads")[1])
        self.assertIn(["/extend/api/download.php?action=complete&file=tools%2Fa1", "TonfelSpectrum", "complete"], log)
        self.get("/_control/download?reset=1")

    def test_download_service_extremes(self):
        self.get("/_control/download?reset=1&list_pad=100&signed_pad=50")
        body = json.loads(self.get("/extend/api/download.php?action=list")[1])
        self.assertEqual((len(body["pad"]), body["code"], body["data"][0]["key"]), (100, 0, "tools/a1"))
        body = json.loads(self.get("/extend/api/download.php?file=x")[1])
        self.assertEqual(len(body["pad"]), 50)
        self.assertIn("signed_url", body)

        # a synthetic file: byte i is i mod 256
        req = urllib.request.Request(self.base + "/_control/file?name=big&size=3000000", data=b"", method="POST")
        with urllib.request.urlopen(req, timeout=SIGN_TIMEOUT) as resp:
            self.assertEqual(resp.read(), b"ok")
        status, data = self.get("/files/big", agent="TonfelSpectrum/3.2")
        self.assertEqual((status, len(data)), (200, 3000000))
        self.assertEqual((data[0], data[255], data[256], data[2999999]), (0, 255, 0, 2999999 % 256))

        # a stalled request gets no answer while the stall lasts, which is far
        # longer than the client waits
        self.get("/_control/download?reset=1&stall=list&stall_seconds=120")
        req = urllib.request.Request(self.base + "/extend/api/download.php?action=list",
                                     headers={"User-Agent": "TonfelSpectrum/3.2"})
        with self.assertRaises(TimeoutError):  # not a closed connection
            urllib.request.urlopen(req, timeout=0.5)
        self.assertEqual(self.get("/extend/api/download.php?file=x")[0], 200)  # others still answer
        self.get("/_control/download?reset=1")

    def test_signing(self):
        if not (shutil.which("osslsigncode") and shutil.which("openssl")):
            self.skipTest("osslsigncode or openssl missing")
        exe = os.environ.get("TONFEL_SIGN_SAMPLE")
        if not exe:
            self.skipTest("no sample PE file")
        with open(exe, "rb") as f:
            data = f.read()
        self.assertEqual(self.store("signed.exe", data, sign=True), 200)
        status, body = self.get("/files/signed.exe")
        self.assertEqual(status, 200)
        self.assertGreater(len(body), len(data))

    def test_stops_by_itself(self):
        short = cloud.start(0, "no-update", 0.3)
        short.thread.join(SIGN_TIMEOUT)
        self.assertFalse(short.thread.is_alive())
        short.server_close()


if __name__ == "__main__":
    unittest.main()

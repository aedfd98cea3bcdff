#!/usr/bin/env python3
"""Checks of the local cloud server itself: it accepts what the program sends
and refuses, with an error envelope, what it must not accept."""

import json
import os
import sys
import time
import unittest
import urllib.error
import urllib.request

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import server as cloud  # noqa: E402

KEYS = cloud.load_config(cloud.DEFAULT_SCENARIOS)["keys"]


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
        cls.server = cloud.start(0, "no-update", 60)
        cls.base = "http://127.0.0.1:%d" % cls.server.server_address[1]

    @classmethod
    def tearDownClass(cls):
        cloud.stop(cls.server)

    def post(self, body, path="/api.php?act=ini&app=10030&abcDE12345", agent="BremsaVerify/1.0",
             content_type="application/x-www-form-urlencoded"):
        req = urllib.request.Request(self.base + path, data=body.encode("ascii"), method="POST",
                                     headers={"User-Agent": agent, "Content-Type": content_type})
        try:
            with urllib.request.urlopen(req, timeout=10) as resp:
                return resp.status, resp.read()
        except urllib.error.HTTPError as e:
            return e.code, e.read()

    def select(self, name):
        with urllib.request.urlopen(self.base + "/_control/scenario?name=" + name, timeout=10) as resp:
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
            urllib.request.urlopen(self.base + "/_control/scenario?name=nope", timeout=10)
        self.assertEqual(self.post(request_body(), path="/other")[0], 404)

    def test_stops_by_itself(self):
        short = cloud.start(0, "no-update", 0.3)
        short.thread.join(5)
        self.assertFalse(short.thread.is_alive())
        short.server_close()


if __name__ == "__main__":
    unittest.main()

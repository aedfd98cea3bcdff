#!/usr/bin/env python3
"""Runs one command against a fresh local cloud server on a free port.

    run_with_server.py [--scenario NAME] [--timeout S] [--port N] -- COMMAND [ARGS...]
    run_with_server.py --no-server --port N [--timeout S] -- COMMAND [ARGS...]

The server listens on 127.0.0.1; its port is given to the command in
TONFEL_CLOUD_PORT. Proxy variables are removed so that the client connects
directly. The server is stopped when the command ends (or after the time-out,
which also ends the command). Exits with the command's exit code.

With --no-server the command runs with no server at all, for a test of a
program that talks to port N and must find nothing there: when something
answers at 127.0.0.1:N before or after the command, that is said and the run
fails, whatever the command returned.
"""

import argparse
import os
import socket
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import server as cloud_server  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scenario", default="no-update")
    parser.add_argument("--timeout", type=float, default=280.0)
    parser.add_argument("--port", type=int, default=0, help="fixed port (0: a free one)")
    parser.add_argument("--no-server", action="store_true", help="run with nothing answering at --port")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command given")
    if args.no_server and not args.port:
        parser.error("--no-server needs --port")

    env = dict(os.environ)
    for name in ("http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"):
        env.pop(name, None)
    env["no_proxy"] = env["NO_PROXY"] = "127.0.0.1,localhost"
    if args.no_server:
        if answers(args.port):
            return something_answers(args.port, "before")
        code = run(command, env, args.timeout)
        return something_answers(args.port, "after") if answers(args.port) else code

    server = cloud_server.start(args.port, args.scenario, args.timeout + 10)
    env["TONFEL_CLOUD_PORT"] = str(server.server_address[1])
    try:
        return run(command, env, args.timeout)
    finally:
        cloud_server.stop(server)


def run(command, env, timeout):
    try:
        return subprocess.run(command, env=env, timeout=timeout).returncode
    except subprocess.TimeoutExpired:
        print("run_with_server: command timed out after %g s" % timeout, file=sys.stderr)
        return 124


def answers(port):
    """Whether something accepts a connection at 127.0.0.1:port."""
    with socket.socket() as s:
        s.settimeout(5)
        try:
            s.connect(("127.0.0.1", port))
            return True
        except OSError:
            return False


def something_answers(port, when):
    print("run_with_server: something answers at 127.0.0.1:%d %s the test, the port of the cloud server "
          "this build's program talks to; the test needs no server there (another checkout's build on "
          "the same port?)" % (port, when), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())

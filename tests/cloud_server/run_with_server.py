#!/usr/bin/env python3
"""Runs one command against a fresh local cloud server on a free port.

    run_with_server.py [--scenario NAME] [--timeout S] [--port N] -- COMMAND [ARGS...]

The server listens on 127.0.0.1; its port is given to the command in
TONFEL_CLOUD_PORT. Proxy variables are removed so that the client connects
directly. The server is stopped when the command ends (or after the time-out,
which also ends the command). Exits with the command's exit code.
"""

import argparse
import os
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
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command given")

    server = cloud_server.start(args.port, args.scenario, args.timeout + 10)
    env = dict(os.environ)
    for name in ("http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"):
        env.pop(name, None)
    env["no_proxy"] = env["NO_PROXY"] = "127.0.0.1,localhost"
    env["TONFEL_CLOUD_PORT"] = str(server.server_address[1])
    try:
        code = subprocess.run(command, env=env, timeout=args.timeout).returncode
    except subprocess.TimeoutExpired:
        print("run_with_server: command timed out after %g s" % args.timeout, file=sys.stderr)
        code = 124
    finally:
        cloud_server.stop(server)
    return code


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Chooses the port of the local cloud server that a build's program talks to.

    cloud_port.py BUILD_DIR [--port N]

Prints the port. A build folder keeps its port: it is stored in
BUILD_DIR/tonfel-cloud-port, so a re-configure builds the same program and an
incremental build stays incremental. A new folder gets a port derived from its
path, moved on past ports that something listens on or that another build
folder holds. What a folder holds is a file named after the port in a folder
shared by every checkout on the machine (the reservations), naming the build
folder; two checkouts that configure side by side take turns on its lock and
never get the same port. A reservation whose build folder is gone, or names
another port now, is free again.

--port (the caller's TONFEL_CLOUD_TEST_PORT) wins: that port is stored and
reserved for BUILD_DIR, and a build folder that held it moves on at its next
configure. --registry, --first and --count exist for this script's own test.
"""

import argparse
import fcntl
import hashlib
import os
import socket
import sys

PORT_FILE = "tonfel-cloud-port"
REGISTRY = "/var/tmp/tonfel-cloud-ports"
# Below Linux's ephemeral range (32768 and up), where the tests' servers on
# "a free port" and every outgoing connection get theirs, and well away from
# the fixed ports callers pass.
FIRST_PORT = 20000
PORT_COUNT = 10000


def warn(text):
    print("cloud_port: " + text, file=sys.stderr)


def read_port(path):
    try:
        with open(path) as f:
            text = f.read().strip()
    except OSError:
        return None
    return int(text) if text.isdigit() and 0 < int(text) < 65536 else None


def write_text(path, text):
    """Replaces the file whole, so a reader never sees half of it."""
    temp = "%s.%d.tmp" % (path, os.getpid())
    with open(temp, "w") as f:
        f.write(text + "\n")
    os.replace(temp, path)


def holder(registry, port):
    """The build folder that holds port, or None when no live folder does."""
    try:
        with open(os.path.join(registry, str(port))) as f:
            folder = f.read().strip()
    except OSError:
        return None
    if folder and read_port(os.path.join(folder, PORT_FILE)) == port:
        return folder
    return None


def listened_on(port):
    """Whether something listens on 127.0.0.1:port (connections of an
    earlier server still closing do not count)."""
    with socket.socket() as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            return True
    return False


def choose(build, stored, explicit, registry, first, count):
    if explicit:
        if listened_on(explicit):
            warn("something listens on port %d now; a test that needs no server there will fail" % explicit)
        return explicit
    if stored and holder(registry, stored) in (None, build):
        return stored
    start = int(hashlib.sha256(build.encode("utf-8")).hexdigest(), 16) % count
    for i in range(count):
        port = first + (start + i) % count
        if holder(registry, port) is None and not listened_on(port):
            return port
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--port", type=int, default=0, help="the caller's port: it wins")
    parser.add_argument("--registry", default=REGISTRY)
    parser.add_argument("--first", type=int, default=FIRST_PORT)
    parser.add_argument("--count", type=int, default=PORT_COUNT)
    args = parser.parse_args()
    if args.port and not 0 < args.port < 65536:
        parser.error("--port %d is no port" % args.port)

    build = os.path.realpath(args.build)
    os.makedirs(build, exist_ok=True)
    if not os.path.isdir(args.registry):
        os.makedirs(args.registry, exist_ok=True)
        try:
            os.chmod(args.registry, 0o1777)  # every user's builds reserve here
        except OSError:
            pass
    # Read-only is enough for the lock, so another user's lock file serves too.
    lock = os.open(os.path.join(args.registry, ".lock"), os.O_RDONLY | os.O_CREAT, 0o644)
    try:
        fcntl.flock(lock, fcntl.LOCK_EX)
        stored = read_port(os.path.join(build, PORT_FILE))
        port = choose(build, stored, args.port, args.registry, args.first, args.count)
        if port is None:
            warn("no free port in %d..%d" % (args.first, args.first + args.count - 1))
            return 1
        try:
            write_text(os.path.join(args.registry, str(port)), build)
        except OSError as e:
            warn("port %d is not reserved: %s" % (port, e))
        if port != stored:
            write_text(os.path.join(build, PORT_FILE), str(port))
            if stored and holder(args.registry, stored) is None:
                try:
                    os.remove(os.path.join(args.registry, str(stored)))
                except OSError:
                    pass
    finally:
        os.close(lock)
    print(port)
    return 0


if __name__ == "__main__":
    sys.exit(main())

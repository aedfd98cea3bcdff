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
another port now, is free again; one that cannot be replaced (another user's
file) leaves its port taken. When the reservations' folder cannot be used at
all, the script warns and keeps the caller's or the stored port (a new folder
takes its own port unreserved), so a build never stops on it.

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
    try:
        os.replace(temp, path)
    except OSError:
        os.remove(temp)
        raise


def reserve(registry, port, build):
    """Whether port's reservation now names build. One that cannot be written
    (another user's file in the shared folder, a folder in its place) is
    left as it is."""
    try:
        write_text(os.path.join(registry, str(port)), build)
    except OSError:
        return False
    return True


def open_registry(registry):
    """The reservations' lock, held, or None when the folder cannot be made,
    locked or written."""
    try:
        if not os.path.isdir(registry):
            os.makedirs(registry, exist_ok=True)
            try:
                os.chmod(registry, 0o1777)  # every user's builds reserve here
            except OSError:
                pass
        # Read-only is enough for the lock, so another user's lock file serves too.
        lock = os.open(os.path.join(registry, ".lock"), os.O_RDONLY | os.O_CREAT, 0o644)
    except OSError as e:
        warn("the reservations in %s cannot be used (%s); the port is not reserved" % (registry, e))
        return None
    fcntl.flock(lock, fcntl.LOCK_EX)
    # A folder that takes no new file reserves nothing.
    probe = os.path.join(registry, ".probe.%d" % os.getpid())
    try:
        os.close(os.open(probe, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644))
        os.remove(probe)
    except OSError as e:
        os.close(lock)
        warn("the reservations in %s cannot be written (%s); the port is not reserved" % (registry, e))
        return None
    return lock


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


def derived_ports(build, first, count):
    """The range's ports in the order of a folder's path."""
    start = int(hashlib.sha256(build.encode("utf-8")).hexdigest(), 16) % count
    return [first + (start + i) % count for i in range(count)]


def choose(build, stored, explicit, registry, first, count):
    """The port, reserved for build, or None when every port is taken."""
    if explicit:
        if listened_on(explicit):
            warn("something listens on port %d now; a test that needs no server there will fail" % explicit)
        if not reserve(registry, explicit, build):
            warn("port %d is not reserved: its reservation cannot be written" % explicit)
        return explicit
    if stored and holder(registry, stored) in (None, build) and reserve(registry, stored, build):
        return stored
    for port in derived_ports(build, first, count):
        if holder(registry, port) is None and not listened_on(port) and reserve(registry, port, build):
            return port
    return None


def choose_unreserved(build, stored, explicit, first, count):
    """The port when no reservation can be made: the caller's, the stored
    one, or the first of the folder's order that nothing listens on."""
    if explicit or stored:
        return explicit or stored
    for port in derived_ports(build, first, count):
        if not listened_on(port):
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
    lock = open_registry(args.registry)
    try:
        stored = read_port(os.path.join(build, PORT_FILE))
        if lock is None:
            port = choose_unreserved(build, stored, args.port, args.first, args.count)
        else:
            port = choose(build, stored, args.port, args.registry, args.first, args.count)
        if port is None:
            warn("no free port in %d..%d" % (args.first, args.first + args.count - 1))
            return 1
        # Stored while the lock is held: another configure reads it to see
        # whether the reservation is live.
        if port != stored:
            write_text(os.path.join(build, PORT_FILE), str(port))
            if lock is not None and stored and holder(args.registry, stored) is None:
                try:
                    os.remove(os.path.join(args.registry, str(stored)))
                except OSError:
                    pass
    finally:
        if lock is not None:
            os.close(lock)
    print(port)
    return 0


if __name__ == "__main__":
    sys.exit(main())

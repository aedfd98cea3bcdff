#!/usr/bin/env python3
"""Checks scripts/lib/cloud_port.py, the port a build folder's program talks
to: kept by its folder, never shared by two folders, the caller's port first.
Runs the script as the build scripts do, with a scratch reservation folder and
a small port range of its own."""

import fcntl
import os
import socket
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "lib", "cloud_port.py")
COUNT = 3


def free_range(count):
    """The first of count consecutive ports that nothing listens on, below the
    ephemeral range and above the range the script uses by default."""
    for first in range(30000, 32700, count):
        sockets = []
        try:
            for port in range(first, first + count):
                s = socket.socket()
                sockets.append(s)
                s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                s.bind(("127.0.0.1", port))
            return first
        except OSError:
            continue
        finally:
            for s in sockets:
                s.close()
    raise RuntimeError("no free port range")


class CloudPort(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="cloud-port-")
        self.root = self.scratch.name
        self.registry = os.path.join(self.root, "registry")
        self.first = free_range(COUNT)
        self.ports = set(range(self.first, self.first + COUNT))

    def tearDown(self):
        self.scratch.cleanup()

    def folder(self, name):
        return os.path.join(self.root, name, "windows")

    def command(self, name, port=None, registry=None):
        cmd = [sys.executable, SCRIPT, self.folder(name), "--registry", registry or self.registry,
               "--first", str(self.first), "--count", str(COUNT)]
        return cmd + (["--port", str(port)] if port else [])

    def run_script(self, name, port=None, registry=None):
        return subprocess.run(self.command(name, port, registry), capture_output=True, text=True, timeout=60)

    def choose(self, name, port=None):
        run = self.run_script(name, port)
        self.assertEqual(run.returncode, 0, run.stderr)
        return int(run.stdout)

    def stored(self, name):
        with open(os.path.join(self.folder(name), "tonfel-cloud-port")) as f:
            return int(f.read())

    def listen(self, port):
        s = socket.socket()
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind(("127.0.0.1", port))
        s.listen(1)
        self.addCleanup(s.close)

    def test_a_folder_keeps_its_port_across_configures(self):
        port = self.choose("a")
        self.assertIn(port, self.ports)
        with open(os.path.join(self.folder("a"), "tonfel-cloud-port")) as f:
            self.assertEqual(int(f.read()), port)
        self.assertEqual(self.choose("a"), port)
        # Kept while its own server (or anything) listens there, and after
        # the machine's reservations are lost.
        self.listen(port)
        self.assertEqual(self.choose("a"), port)
        for name in os.listdir(self.registry):
            os.remove(os.path.join(self.registry, name))
        self.assertEqual(self.choose("a"), port)

    def test_folders_never_share_a_port(self):
        # Three folders on three ports: each takes one of its own however their
        # paths fall, and a fourth finds none left.
        ports = [self.choose(name) for name in ("a", "b", "c")]
        self.assertEqual(set(ports), self.ports)
        self.assertEqual([self.choose(name) for name in ("a", "b", "c")], ports)
        run = self.run_script("d")
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("no free port", run.stderr)

    def test_folders_configured_at_once_take_turns(self):
        # While one configure holds the reservations' lock, others wait for it
        # (waiting for what must not happen: a slow machine only makes this
        # check weaker, never wrong); then each gets a port of its own.
        os.makedirs(self.registry)
        with open(os.path.join(self.registry, ".lock"), "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            runs = [subprocess.Popen(self.command(name), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                    for name in ("a", "b")]
            time.sleep(3)
            self.assertEqual([run.poll() for run in runs], [None, None])
        outputs = [run.communicate(timeout=60) for run in runs]
        for run, (_, err) in zip(runs, outputs):
            self.assertEqual(run.returncode, 0, err)
        ports = {int(out) for out, _ in outputs}
        self.assertEqual(len(ports), 2)
        self.assertTrue(ports <= self.ports)

    def test_a_port_something_listens_on_is_passed_over(self):
        for port in sorted(self.ports)[:COUNT - 1]:
            self.listen(port)
        self.assertEqual(self.choose("a"), max(self.ports))

    def test_a_gone_folder_frees_its_port(self):
        taken = [self.choose(name) for name in ("a", "b", "c")]
        os.remove(os.path.join(self.folder("b"), "tonfel-cloud-port"))  # as rm -rf of the build folder
        self.assertEqual(self.choose("d"), taken[1])

    def test_the_callers_port_wins(self):
        port_a = self.choose("a")
        # Given explicitly, b takes a's port even while something listens
        # there; a moves on at its next configure.
        self.listen(port_a)
        self.assertEqual(self.choose("b", port_a), port_a)
        self.assertEqual(self.choose("b"), port_a)
        moved = self.choose("a")
        self.assertNotEqual(moved, port_a)
        self.assertIn(moved, self.ports)
        # A caller's port outside the range is taken as it is.
        self.assertEqual(self.choose("c", 47717), 47717)

    def test_an_unusable_registry_stops_no_configure(self):
        # A registry below a plain file can be neither made nor written (even
        # by root): each run warns and still gives the caller's port, the
        # stored one, or a folder's first port, and stores it.
        blocker = os.path.join(self.root, "not-a-folder")
        with open(blocker, "w"):
            pass
        registry = os.path.join(blocker, "registry")
        os.makedirs(self.folder("b"))
        with open(os.path.join(self.folder("b"), "tonfel-cloud-port"), "w") as f:
            f.write("%d\n" % (self.first + 1))

        def choose(name, port=None):
            run = self.run_script(name, port, registry)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertIn("cannot be used", run.stderr)
            self.assertNotIn("Traceback", run.stderr)
            self.assertEqual(self.stored(name), int(run.stdout))
            return int(run.stdout)

        port_a = choose("a")
        self.assertIn(port_a, self.ports)
        self.assertEqual(choose("a"), port_a)
        self.assertEqual(choose("b"), self.first + 1)
        self.assertEqual(choose("c", 47717), 47717)
        self.assertEqual(choose("b", 47718), 47718)

    def test_a_reservation_that_cannot_be_written_leaves_its_port_taken(self):
        # A stale reservation another user owns cannot be replaced; a folder
        # in its place cannot be replaced by root either. Folder a's stored
        # port is such a one: a moves on, b takes the last port, c none.
        os.makedirs(self.registry)
        stuck = self.first
        os.mkdir(os.path.join(self.registry, str(stuck)))
        os.makedirs(self.folder("a"))
        with open(os.path.join(self.folder("a"), "tonfel-cloud-port"), "w") as f:
            f.write("%d\n" % stuck)
        ports = [self.choose("a"), self.choose("b")]
        self.assertEqual(set(ports), self.ports - {stuck})
        self.assertEqual(self.stored("a"), ports[0])
        run = self.run_script("c")
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("no free port", run.stderr)
        # The caller's port is taken even so, with a warning.
        run = self.run_script("c", stuck)
        self.assertEqual((run.returncode, run.stdout.strip()), (0, str(stuck)), run.stderr)
        self.assertIn("not reserved", run.stderr)
        # No half-written reservation is left behind.
        self.assertEqual(sorted(os.listdir(self.registry)), sorted([".lock"] + [str(p) for p in self.ports]))


if __name__ == "__main__":
    unittest.main(verbosity=2)

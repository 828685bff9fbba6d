"""examples/dask/check_corpus.py against `vokrec analyse --from`: 200
generated files on a LocalCluster of two worker processes give the command's
lines, in order, also when a worker is killed mid-run.
Environment: VOKREC, VOK_SOURCE_DIR; PYTHONPATH holds the module."""
import importlib.util
import os
import signal
import subprocess
import sys
import tempfile
import unittest

import numpy
from distributed import Client, LocalCluster

import wavgen

VOKREC = os.environ["VOKREC"]
EXAMPLE = os.path.join(os.environ["VOK_SOURCE_DIR"], "examples", "dask", "check_corpus.py")


def load_example():
    spec = importlib.util.spec_from_file_location("check_corpus", EXAMPLE)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class CheckCorpus(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._tmp = tempfile.TemporaryDirectory()
        folder = cls._tmp.name
        cls.paths = wavgen.corpus(folder, 198, seed=21)
        cls.paths.append(os.path.join(folder, "missing.wav"))  # an error line
        bad = os.path.join(folder, "stereo.wav")
        wavgen.write(bad, wavgen.samples(numpy.random.default_rng(1), 8000, 8, 1.0), 8000, 2)
        cls.paths.append(bad)
        cls.list = os.path.join(folder, "list.txt")
        with open(cls.list, "w") as f:
            f.write("".join(p + "\n" for p in cls.paths))
        run = subprocess.run([VOKREC, "analyse", "--locate", "refined", "--from", cls.list],
                             capture_output=True, text=True, check=False)
        cls.want = run.stdout.splitlines()
        assert run.returncode == 1 and len(cls.want) == 200, run.stderr

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    def test_command_gives_the_lines_of_vokrec(self):
        run = subprocess.run([sys.executable, EXAMPLE, "--workers", "2", "--from", self.list],
                             capture_output=True, text=True, check=False, timeout=120)
        self.assertEqual(run.returncode, 1, run.stderr)  # two files fail, as with vokrec
        self.assertEqual(run.stdout.splitlines(), self.want)

    def test_a_worker_killed_mid_run(self):
        example = load_example()
        inputs = example.expand_inputs([], [self.list], False)
        with LocalCluster(n_workers=2, threads_per_worker=1, dashboard_address=None) as cluster, \
                Client(cluster) as client:
            pids = client.run(os.getpid)
            parts = example.submit(client, inputs, per_task=2)
            lines, pending_at_kill = [], 0
            for _, line in example.results(parts):
                lines.append(line)
                if len(lines) == 2:
                    pending_at_kill = sum(not p.done() for p in parts)
                    os.kill(next(iter(pids.values())), signal.SIGKILL)
        self.assertGreater(pending_at_kill, 0, "nothing was left to do when the worker died")
        self.assertEqual(lines, self.want)


if __name__ == "__main__":
    unittest.main()

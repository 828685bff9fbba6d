"""The Python module against `vokrec analyse`: the same fields and values, an
array and its file alike, the command's error texts, and threads.
Environment: VOKREC (the program), VOK_TEST_DATA (tests/data); PYTHONPATH
holds the module."""
import errno
import json
import os
import subprocess
import tempfile
import threading
import unittest

import numpy

import vokdll
import wavgen

VOKREC = os.environ["VOKREC"]
SAMPLE = os.path.join(os.environ["VOK_TEST_DATA"], "sample.wav")


def vokrec_lines(paths, *options):
    """The JSON lines of `vokrec analyse --from LIST` (the corpus form) for paths."""
    with tempfile.NamedTemporaryFile("wb", suffix=".txt") as lst:
        lst.write(b"".join(os.fsencode(p) + b"\n" for p in paths))
        lst.flush()
        run = subprocess.run([VOKREC, "analyse", *options, "--from", lst.name, "-j", "2"],
                             capture_output=True, check=False)
    return run.stdout.decode().splitlines()


class Folder(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.dir = self._tmp.name

    def tearDown(self):
        self._tmp.cleanup()


class SameAsVokrec(Folder):
    def check(self, paths, locator):
        lines = vokrec_lines(paths, "--locate", locator)
        self.assertEqual(len(lines), len(paths))
        for path, line in zip(paths, lines):
            with self.subTest(path=path, locator=locator):
                d = vokdll.analyse(path, locator=locator)
                self.assertEqual(list(d), list(json.loads(line)))
                self.assertEqual(d, json.loads(line))
                self.assertEqual(vokdll.json_line(d), line)

    def test_sample_and_generated_files_both_locators(self):
        paths = [SAMPLE] + wavgen.corpus(self.dir, 20, seed=3)
        located = [vokdll.analyse(p)["located"] for p in paths]
        self.assertIn(True, located)
        self.assertIn(False, located)  # the silent ones: null figures
        for locator in ("refined", "spec"):
            self.check(paths, locator)

    def test_record_time(self):
        paths = wavgen.corpus(self.dir, 4, seed=5)
        for seconds in (1, 3):
            for path, line in zip(paths, vokrec_lines(paths, "--locate", "spec",
                                                     "--seconds", str(seconds))):
                d = vokdll.analyse(path, locator="spec", seconds=seconds)
                self.assertEqual(d["seconds"], seconds)
                self.assertEqual(d, json.loads(line))

    def test_default_is_refined(self):
        d = vokdll.analyse(SAMPLE)
        self.assertEqual(d, vokdll.analyse(SAMPLE, locator="refined"))
        self.assertEqual(d["file"], SAMPLE)
        self.assertEqual(d["start_sample"], vokdll.analyse(os.fsencode(SAMPLE))["start_sample"])

    def test_name_not_utf8(self):
        path = os.path.join(os.fsencode(self.dir), b"caf\xe9.wav")
        wavgen.write(path, wavgen.samples(numpy.random.default_rng(2), 11025, 8, 1.0), 11025)
        d = vokdll.analyse(path)
        line = vokrec_lines([path], "--locate", "refined")[0]
        self.assertTrue(d["file_latin1"])
        self.assertEqual(d, json.loads(line))
        self.assertEqual(vokdll.json_line(d), line)
        self.assertEqual(vokdll.analyse(os.fsdecode(path)), d)


class Arrays(Folder):
    def test_array_equals_file(self):
        for path in [SAMPLE] + wavgen.corpus(self.dir, 10, seed=9):
            with self.subTest(path=path):
                samples, rate, bits = vokdll.read_wav(path)
                self.assertEqual(samples.dtype, numpy.uint8 if bits == 8 else numpy.int16)
                d = vokdll.analyse(path)
                del d["file"]
                self.assertEqual(vokdll.analyse(samples, rate=rate), d)
                self.assertEqual(vokdll.analyse(samples, rate, bits), d)
                self.assertEqual(vokdll.analyse(samples.reshape(-1, 1), rate), d)

    def test_read_wav_views_the_read_buffer(self):
        samples, rate, bits = vokdll.read_wav(SAMPLE)
        self.assertEqual((rate, bits, samples.shape), (11025, 8, (27562,)))
        self.assertFalse(samples.flags.owndata)  # the reader's buffer, not a copy
        with open(SAMPLE, "rb") as f:
            self.assertEqual(samples.tobytes(), f.read()[44:44 + samples.size])

    def test_read_wav_channels(self):
        rng = numpy.random.default_rng(4)
        data = wavgen.samples(rng, 22050, 16, 0.5)[:10000]
        path = os.path.join(self.dir, "stereo.wav")
        wavgen.write(path, data, 22050, channels=2)
        samples, rate, bits = vokdll.read_wav(path)
        self.assertEqual((samples.shape, rate, bits), ((5000, 2), 22050, 16))
        numpy.testing.assert_array_equal(samples.reshape(-1), data)

    def test_slice_of_an_array_is_read_in_place(self):
        samples, rate, _ = vokdll.read_wav(SAMPLE)
        part = samples[1000:20000]  # a view: contiguous, not owning
        self.assertEqual(vokdll.analyse(part, rate), vokdll.analyse(part.copy(), rate))


class Errors(Folder):
    def vokrec_error(self, path):
        return json.loads(vokrec_lines([path])[0])["error"]

    def write(self, name, data, rate=11025, channels=1):
        path = os.path.join(self.dir, name)
        wavgen.write(path, data, rate, channels)
        return path

    def test_file_errors_have_the_command_line_texts(self):
        rng = numpy.random.default_rng(1)
        noise = wavgen.samples(rng, 16000, 16, 1.0)
        not_riff = os.path.join(self.dir, "text.wav")
        with open(not_riff, "w") as f:
            f.write("not a wave file at all")
        cases = [
            (self.write("stereo.wav", noise, channels=2), ValueError, "not mono (2 channels)"),
            (self.write("16k.wav", noise, rate=16000), ValueError,
             "not 8000, 11025, 22050, 44100 or 48000 Hz (16000 Hz)"),
            (not_riff, ValueError, "not a RIFF file (no RIFF header)"),
        ]
        for path, kind, text in cases:
            with self.subTest(path=path):
                self.assertEqual(self.vokrec_error(path), text)
                with self.assertRaises(kind) as caught:
                    vokdll.analyse(path)
                self.assertEqual(str(caught.exception), text)
        with self.assertRaises(ValueError) as caught:  # read_wav takes any rate and channels
            vokdll.read_wav(not_riff)
        self.assertEqual(str(caught.exception), "not a RIFF file (no RIFF header)")

    def test_missing_file_and_folder_raise_oserror(self):
        for path, code in ((os.path.join(self.dir, "none.wav"), errno.ENOENT), (self.dir, errno.EISDIR)):
            with self.subTest(path=path):
                with self.assertRaises(OSError) as caught:
                    vokdll.analyse(path)
                self.assertEqual(caught.exception.errno, code)
                self.assertEqual(caught.exception.filename, path)
                if code == errno.ENOENT:
                    self.assertEqual(caught.exception.strerror, self.vokrec_error(path))

    def test_bad_arguments(self):
        samples, rate, _ = vokdll.read_wav(SAMPLE)
        bad = [
            (lambda: vokdll.analyse(SAMPLE, locator="best"), "locator needs spec or refined, not 'best'"),
            (lambda: vokdll.analyse(SAMPLE, seconds=0), "seconds needs a whole number of seconds"),
            (lambda: vokdll.analyse(SAMPLE, seconds=3601), "from 1 to 3600"),
            (lambda: vokdll.analyse(SAMPLE, rate=11025), "rate and bits are read from the file"),
            (lambda: vokdll.analyse(samples), "rate is needed with an array"),
            (lambda: vokdll.analyse(samples, 16000), "(16000 Hz)"),
            (lambda: vokdll.analyse(samples, rate, bits=16), "does not match the array's uint8"),
            (lambda: vokdll.analyse(samples.astype(numpy.float32), rate), "uint8 (8-bit) or int16"),
            (lambda: vokdll.analyse(samples.astype(">i2"), rate), "uint8 (8-bit) or int16"),
            (lambda: vokdll.analyse(samples[::2], rate), "contiguous"),
            (lambda: vokdll.analyse(samples[:1000].reshape(-1, 2), rate), "not mono (2 channels)"),
            (lambda: vokdll.analyse(samples[:1000].reshape(10, 10, 10), rate), "one dimension"),
            # A path is not cut at a NUL byte (as open() refuses it).
            (lambda: vokdll.analyse(SAMPLE + "\0.txt"), "embedded null byte"),
            (lambda: vokdll.read_wav(os.fsencode(SAMPLE) + b"\0"), "embedded null byte"),
            (lambda: vokdll.read_session(self.dir + "\0/x"), "embedded null byte"),
        ]
        for call, text in bad:
            with self.subTest(text=text):
                with self.assertRaises(ValueError) as caught:
                    call()
                self.assertIn(text, str(caught.exception))
        with self.assertRaises(TypeError):
            vokdll.analyse(42)
        with self.assertRaises(TypeError):
            vokdll.json_line({"file": [1]})


class Threads(Folder):
    def test_four_threads_give_the_results_of_one(self):
        paths = wavgen.corpus(self.dir, 16, seed=11)
        one = [vokdll.analyse(p) for p in paths]
        got = [None] * len(paths)

        def work(k):
            for i in range(k, len(paths), 4):
                got[i] = vokdll.analyse(paths[i])

        threads = [threading.Thread(target=work, args=(k,)) for k in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(got, one)


class Session(Folder):
    def write(self, text):
        with open(os.path.join(self.dir, "session.csv"), "wb") as f:
            f.write(text)

    def test_rows_as_dicts(self):
        self.write(b"item,file,take,rate,extra\r\n"
                   b"yes.wav,yes.wav,takes/yes.wav,11025,a\r\n"
                   b"\"a, \"\"b\"\"\",'=SUM.wav,\"two\nlines\",48000,\r\n")
        self.assertEqual(vokdll.read_session(self.dir), [
            {"item": "yes.wav", "file": "yes.wav", "take": "takes/yes.wav", "rate": "11025", "extra": "a"},
            {"item": 'a, "b"', "file": "=SUM.wav", "take": "two\nlines", "rate": "48000", "extra": ""},
        ])

    def test_errors(self):
        with self.assertRaises(OSError) as caught:
            vokdll.read_session(self.dir)
        self.assertEqual(caught.exception.errno, errno.ENOENT)
        os.symlink(SAMPLE, os.path.join(self.dir, "session.csv"))
        with self.assertRaises(OSError) as caught:
            vokdll.read_session(self.dir)
        self.assertEqual(caught.exception.errno, errno.ELOOP)
        os.unlink(os.path.join(self.dir, "session.csv"))
        for text, why in ((b"a,b\r\n1,2,3\r\n", "line 2: 3 fields, the header has 2"),
                          (b"a,b\r\n\"1,2\r\n", "session.csv line 2")):
            self.write(text)
            with self.assertRaises(ValueError) as caught:
                vokdll.read_session(self.dir)
            self.assertIn(why, str(caught.exception))


class Documentation(unittest.TestCase):
    def test_docstrings(self):
        for f in (vokdll.analyse, vokdll.read_wav, vokdll.read_session, vokdll.json_line):
            self.assertIn(f.__name__ + "(", f.__doc__)
        stub = os.path.join(os.path.dirname(vokdll.__file__), "__init__.pyi")
        with open(stub) as f:
            text = f.read()
        for name in vokdll.__all__:
            self.assertIn(f"def {name}(", text)


if __name__ == "__main__":
    unittest.main()

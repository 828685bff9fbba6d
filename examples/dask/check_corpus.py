#!/usr/bin/python3
"""Checks a corpus of WAV files on a Dask cluster: a dask.bag over the files
maps vokdll.analyse on the workers, and the JSON Lines of
`vokrec analyse --from` come out on standard output, in input order.

    check_corpus.py [OPTION]... FILE.wav|FOLDER...
    check_corpus.py [OPTION]... --from LIST

Without --scheduler a LocalCluster of --workers processes runs on this
machine; with --scheduler tcp://HOST:PORT the work goes to a cluster started
with `dask scheduler` and `dask worker` (python3-vokdll installed on every
worker). Files, folders and lists are read as `vokrec analyse` reads them.
Exit status: 0 when every file was analysed, 1 when one failed (its line holds
the error), 2 on bad arguments or a list that cannot be read.
"""
import argparse
import os
import stat
import sys

import dask.bag
from distributed import Client, LocalCluster

import vokdll


def _folder_files(folder, recursive, out):
    """The .wav files of folder in name order (byte order), as vokrec lists them:
    links to folders are not followed, FIFOs are left out."""
    try:
        names = sorted(os.listdir(os.fsencode(folder)))
    except OSError as e:
        out.append((folder, "cannot read folder: " + os.strerror(e.errno)))
        return
    prefix = os.fsencode(folder)
    if prefix and not prefix.endswith(b"/"):
        prefix += b"/"
    for name in names:
        path = prefix + name
        try:
            st = os.lstat(path)
        except OSError:
            continue
        if stat.S_ISDIR(st.st_mode):
            if recursive:
                _folder_files(os.fsdecode(path), recursive, out)
        elif name.lower().endswith(b".wav") and not stat.S_ISFIFO(st.st_mode):
            out.append((os.fsdecode(path), None))


def expand_inputs(sources, lists, recursive, stdin=None):
    """(path, error) of every file: FILE arguments as given, the .wav files of
    FOLDER arguments, then the lines of each list ("-" for standard input).
    Raises OSError for a list that cannot be read."""
    out = []

    def add(path):
        if os.path.isdir(path):
            _folder_files(path, recursive, out)
        else:
            out.append((path, None))

    for s in sources:
        add(s)
    for lst in lists:
        if lst == "-":
            data = (stdin or sys.stdin.buffer).read()
        else:
            with open(lst, "rb") as f:
                data = f.read()
        for line in data.split(b"\n"):
            if line:
                add(os.fsdecode(line))
    return out


def _file_field(path):
    """The "file" field (and file_latin1) of a line for path, as vokrec writes it."""
    raw = os.fsencode(path)
    try:
        return {"file": raw.decode("utf-8")}
    except UnicodeDecodeError:
        return {"file": raw.decode("latin-1"), "file_latin1": True}


def check_one(item, locator, seconds):
    """(failed, JSON line) of one (path, error) input; runs on a worker."""
    path, error = item
    if error is None:
        try:
            return False, vokdll.json_line(vokdll.analyse(path, locator=locator, seconds=seconds))
        except ValueError as e:
            error = str(e)
        except OSError as e:
            error = e.strerror
    return True, vokdll.json_line({**_file_field(path), "error": error})


def submit(client, inputs, locator="refined", seconds=None, per_task=8):
    """Starts the check of inputs on the cluster: a dask.bag of per_task inputs
    a partition mapped with check_one. The futures of the partitions, in order;
    a task lost with a worker is run again elsewhere."""
    bag = dask.bag.from_sequence(inputs, partition_size=per_task)
    return client.compute(bag.map(check_one, locator, seconds).to_delayed(), retries=3)


def results(parts):
    """Yields (failed, line) of each input in input order, as soon as its
    partition is done, while the cluster works through the rest."""
    for part in parts:
        yield from part.result()


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("inputs", nargs="*", metavar="FILE.wav|FOLDER")
    p.add_argument("--from", dest="lists", action="append", default=[], metavar="LIST",
                   help="analyse the paths in LIST, one a line (- reads standard input)")
    p.add_argument("-r", "--recursive", action="store_true", help="the whole tree of a FOLDER")
    p.add_argument("--locate", default="refined", choices=("spec", "refined"), help="speech locator")
    p.add_argument("--seconds", type=int, help="record time of 1 to 3600 seconds for every file")
    p.add_argument("--scheduler", metavar="tcp://HOST:PORT", help="a running Dask scheduler")
    p.add_argument("--workers", type=int, default=2, help="worker processes of the LocalCluster")
    args = p.parse_args(argv)
    if not args.inputs and not args.lists:
        p.error("no FILE.wav given")
    try:
        inputs = expand_inputs(args.inputs, args.lists, args.recursive)
    except OSError as e:
        print(f"check_corpus: {e.filename or '-'}: {e.strerror}", file=sys.stderr)
        return 2
    cluster = None
    if not args.scheduler:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, dashboard_address=None)
    failed = False
    with Client(args.scheduler or cluster) as client:
        for bad, line in results(submit(client, inputs, args.locate, args.seconds)):
            failed = failed or bad
            sys.stdout.write(line + "\n")
    if cluster:
        cluster.close()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

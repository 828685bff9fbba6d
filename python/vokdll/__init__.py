"""The analysis of `vokrec analyse` on WAV files and NumPy arrays, WAV reading
and the session manifest of a recording folder, over the vokdll core library
(no window system or sound device needed).

    >>> import vokdll
    >>> vokdll.analyse("tests/data/sample.wav")["start_sample"]
    7607
"""
from ._vokdll import analyse, json_line, read_session, read_wav

__all__ = ["analyse", "json_line", "read_session", "read_wav"]

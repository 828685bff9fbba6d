import os
from typing import Any, Optional, Union

import numpy
import numpy.typing

_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
_Samples = Union[numpy.typing.NDArray[numpy.uint8], numpy.typing.NDArray[numpy.int16]]
# A field value: int, float, bool, str, or None where the JSON line has null.
_Value = Union[int, float, bool, str, None]

def analyse(
    path_or_array: Union[_Path, _Samples],
    rate: Optional[int] = None,
    bits: Optional[int] = None,
    locator: str = "refined",
    seconds: Optional[int] = None,
) -> dict[str, _Value]:
    """The fields of `vokrec analyse`'s JSON line (with the quality figures)."""

def json_line(fields: dict[str, Any]) -> str:
    """The JSON object `vokrec analyse --from` writes for fields, without the line end."""

def read_wav(path: _Path) -> tuple[_Samples, int, int]:
    """(samples, rate, bits) of a PCM WAV file of 8 or 16 bits."""

def read_session(folder: _Path) -> list[dict[str, str]]:
    """The rows of folder/session.csv, each a dict from the header's names to the cells."""

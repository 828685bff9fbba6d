// The Python module vokdll over the core library: shared helpers of its parts.
#pragma once
#include <pybind11/pybind11.h>

#include <string>

namespace py = pybind11;

// Registers the functions of each part on the module.
void AddAnalyse(py::module_& m);
void AddWav(py::module_& m);
void AddSession(py::module_& m);

// A path argument (str, bytes or os.PathLike) as the bytes the system uses;
// ValueError for one holding a NUL byte.
std::string PathBytes(const py::handle& path);
// Raises OSError(errnum, text, path) when errnum is set, else ValueError(text).
[[noreturn]] void RaiseError(int errnum, const std::string& text, const std::string& path);

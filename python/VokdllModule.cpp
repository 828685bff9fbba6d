// vokdll: the analysis of recordings of the "Record Item" dialog from Python.
#include "PyBindings.h"

#include <pybind11/numpy.h>

std::string PathBytes(const py::handle& path) {
    std::string bytes = py::module_::import("os").attr("fsencode")(path).cast<std::string>();
    // The system would read the path only up to the NUL: refused, as open() does.
    if (bytes.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
    return bytes;
}

void RaiseError(int errnum, const std::string& text, const std::string& path) {
    if (errnum != 0) {
        py::object filename = py::module_::import("os").attr("fsdecode")(py::bytes(path));
        PyErr_SetObject(PyExc_OSError, py::make_tuple(errnum, text, filename).ptr());
        throw py::error_already_set();
    }
    throw py::value_error(text);
}

PYBIND11_MODULE(_vokdll, m) {
    m.doc() = "The analysis of `vokrec analyse` on WAV files and NumPy arrays, WAV reading\n"
              "and the session manifest of a recording folder, from the vokdll core\n"
              "library (no window system or sound device needed).";
    py::options options;
    options.disable_function_signatures(); // each docstring starts with its own
    py::module_::import("numpy");
    AddAnalyse(m);
    AddWav(m);
    AddSession(m);
}

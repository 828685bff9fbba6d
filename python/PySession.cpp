// vokdll.read_session.
#include "PyBindings.h"

#include "session/SessionRows.h"
#include "session/TakeLog.h"

namespace {
// Text of the file as str; bytes that are not UTF-8 kept as surrogates (as os.fsdecode does).
py::str Text(const std::string& s) {
    // PyUnicode_DecodeUTF8 returns a new reference, which reinterpret_steal takes over.
    // surrogateescape keeps every byte, so undecodable bytes survive as surrogates.
    return py::reinterpret_steal<py::str>(
        PyUnicode_DecodeUTF8(s.data(), py::ssize_t(s.size()), "surrogateescape"));
}

const char* kReadSessionDoc = R"doc(read_session(folder) -> list[dict[str, str]]

The rows of folder/session.csv, the manifest a session that keeps its takes
writes (`vokrec record --keep-takes`): one dict per row, from the names of the
header to the row's cells as text (item, file, take, rate, bits, start_s,
end_s, duration_s, peak_dbfs, clipped, time, and any column a later version
adds), in file order. The file is read as RFC 4180 CSV, without following a
symbolic link.

Raises OSError when the file is missing or cannot be read, and ValueError
when it is not valid CSV or a row's cells do not match the header.)doc";

// Reads the manifest with the GIL released, then builds one dict per row keyed by the header's
// names. A negative result is a content error: its text gets the manifest name in front and it
// raises ValueError. A positive result is an errno and raises OSError naming folder/manifest.
py::list ReadSession(const py::object& folderArg) {
    const std::string folder = PathBytes(folderArg);
    SESSION_ROWS manifest;
    std::string why;
    int err = 0;
    {
        py::gil_scoped_release unlocked;
        err = ReadSessionRows(folder, manifest, why);
    }
    if (err < 0) why = std::string(TAKE_LOG::kManifest) + " " + why;
    if (err != 0) RaiseError(err > 0 ? err : 0, why, folder + "/" + TAKE_LOG::kManifest);
    py::list rows;
    for (const CSV_ROW& cells : manifest.rows) {
        py::dict row;
        // Cells are paired with header names by position.
        for (size_t i = 0; i < cells.size(); ++i)
            row[Text(manifest.header[i])] = Text(cells[i]);
        rows.append(row);
    }
    return rows;
}
} // namespace

void AddSession(py::module_& m) {
    m.def("read_session", &ReadSession, py::arg("folder"), kReadSessionDoc);
}

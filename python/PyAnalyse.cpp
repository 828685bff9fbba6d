// vokdll.analyse and vokdll.json_line.
#include "PyBindings.h"

#include "locate/AnalyseFile.h"
#include "locate/AnalyseLine.h"
#include "session/ItemList.h"
#include "locate/RecordOptions.h"

#include <cmath>
#include <optional>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

namespace {
// Upper bound of the seconds argument, also spelled out in its error text; the lower bound is 1.
constexpr long kMaxSeconds = 3600;

const char* kAnalyseDoc =
    R"doc(analyse(path_or_array, rate=None, bits=None, locator="refined", seconds=None) -> dict

Runs the analysis of `vokrec analyse` on a WAV file (a path: str, bytes or
os.PathLike) or on a NumPy array of samples, and returns the fields of its
JSON line with the quality figures, in the same order and with the same
values: file (paths only; and file_latin1 when the name is not valid UTF-8),
seconds, offset, points, start, end, located, start_sample, end_sample,
duration, peak_dbfs, rms_dbfs (None where the line has null), clipped, rate,
bits.

An array holds mono samples: uint8 (8-bit, silence 128) or int16 (16-bit),
one-dimensional (or one column) and contiguous; it is read in place, not
copied. rate (samples per second) is required with an array; bits, when
given, must match its type. With a path both come from the file.
locator is "refined" or "spec"; seconds the record time from 1 to 3600
(default: the shortest of the dialog's that holds the samples).

The GIL is released while the samples are analysed, so threads run in
parallel.

Raises OSError (errno, the text of the command line, the path) when the
file cannot be opened or read, ValueError with the command line's text
("not mono (2 channels)", ...) for a file or array it cannot analyse and
for bad arguments.)doc";

const char* kJsonLineDoc = R"doc(json_line(fields: dict) -> str

The JSON object `vokrec analyse --from` writes for fields (a dict returned by
analyse, or {"file": path, "error": text} for a file that failed), without
the line end: byte for byte the command's line. Values may be str, int,
float, bool or None.)doc";

// Maps the locator argument through LocatorByName, whose negative result for an unknown name
// becomes a ValueError quoting that name.
int LocatorOf(const std::string& name) {
    const int locator = LocatorByName(name);
    if (locator < 0) throw py::value_error("locator needs spec or refined, not '" + name + "'");
    return locator;
}

// An absent seconds argument becomes 0, which is passed on as the request for the default record
// time. A given value must lie from 1 to kMaxSeconds, so 0 or 3601 raise ValueError before any
// analysis runs.
long SecondsOf(const std::optional<long>& seconds) {
    if (!seconds) return 0;
    if (*seconds < 1 || *seconds > kMaxSeconds)
        throw py::value_error("seconds needs a whole number of seconds from 1 to " +
                              std::to_string(kMaxSeconds) + ", not '" +
                              std::to_string(*seconds) + "'");
    return *seconds;
}

// The text of a TEXT field as Python reads it from the JSON line.
py::str TextOf(const std::string& text, bool latin1) {
    // Without the Latin-1 flag the bytes go through pybind11's str conversion. With it, each byte
    // becomes the code point of the same value, and FieldOf reverses this with encode('latin-1').
    if (!latin1) return py::str(text);
    return py::reinterpret_steal<py::str>(
        PyUnicode_DecodeLatin1(text.data(), py::ssize_t(text.size()), nullptr));
}

// Builds the dict in field order, so iterating it in Python matches the JSON line. The file_latin1
// marker is looked for only at index 1. withFile false drops both file fields, since an array
// result has no path.
py::dict FieldsDict(const std::vector<ANALYSE_FIELD>& fields, bool withFile) {
    py::dict d;
    const bool latin1 = fields.size() > 1 && fields[1].name == "file_latin1";
    for (const ANALYSE_FIELD& f : fields) {
        if (!withFile && (f.name == "file" || f.name == "file_latin1")) continue;
        py::object v;
        switch (f.kind) {
        case ANALYSE_FIELD::WHOLE: v = py::int_(f.whole); break;
        case ANALYSE_FIELD::NUMBER:
            // Non-finite numbers become None, the counterpart of the line's null; FieldOf turns
            // None back into NaN.
            v = std::isfinite(f.number) ? py::object(py::float_(f.number)) : py::none();
            break;
        case ANALYSE_FIELD::FLAG: v = py::bool_(f.flag); break;
        // Only the file value is decoded as Latin-1; every other text field takes the plain
        // conversion.
        case ANALYSE_FIELD::TEXT: v = TextOf(f.text, latin1 && f.name == "file"); break;
        }
        d[py::str(f.name)] = v;
    }
    return d;
}

// Reads the sample pointer and element count while the GIL is still held, then releases the GIL
// only around AnalyseSamples. The buffer is used in place and stays valid because the caller keeps
// the array referenced. For a one-column array of shape (n, 1), size() is n.
template <typename T>
ANALYSE_RESULT AnalyseArray(const py::array& a, long rate, long seconds, int locator) {
    const T* samples = static_cast<const T*>(a.data());
    const size_t n = size_t(a.size());
    py::gil_scoped_release unlocked;
    return AnalyseSamples(samples, n, unsigned(rate), seconds, locator);
}

ANALYSE_RESULT AnalyseNumpy(const py::array& a, std::optional<long> rate,
                            std::optional<long> bits, long seconds, int locator) {
    const py::dtype type = a.dtype();
    const char order = type.attr("byteorder").cast<std::string>()[0]; // '=', '|', '<' or '>'
    const bool native = order != '>';                                   // a little-endian host
    // uint8 is accepted in any byte order because one byte has none. int16 must not be big-endian,
    // since AnalyseSamples gets the array's raw memory.
    const bool is8 = type.kind() == 'u' && type.itemsize() == 1;
    const bool is16 = type.kind() == 'i' && type.itemsize() == 2 && native;
    if (!is8 && !is16)
        throw py::value_error("an array of uint8 (8-bit) or int16 (16-bit) samples is needed, not " +
                              py::str(a.dtype()).cast<std::string>());
    // A two-dimensional array with more than one column is refused first as not mono, with its
    // column count in the text. The next check then catches zero, three or more dimensions.
    if (a.ndim() == 2 && a.shape(1) != 1)
        throw py::value_error("not mono (" + std::to_string(a.shape(1)) + " channels)");
    if (a.ndim() != 1 && a.ndim() != 2)
        throw py::value_error("an array of one dimension (or one column) is needed, not " +
                              std::to_string(a.ndim()));
    // C-contiguity is required because the samples are read from data() as one flat run of n
    // values.
    if (!(a.flags() & py::array::c_style))
        throw py::value_error("the samples must be contiguous (numpy.ascontiguousarray gives "
                              "such a copy)");
    if (!rate) throw py::value_error("rate is needed with an array of samples");
    // Only rates from 1 to 1000000 Hz pass here; the message names the usual rates.
    if (*rate <= 0 || *rate > 1000000)
        throw py::value_error("not 8000, 11025, 22050, 44100 or 48000 Hz (" +
                              std::to_string(*rate) + " Hz)");
    const long arrayBits = is8 ? 8 : 16;
    // bits is optional with an array because the dtype fixes it. When given it must agree, so
    // bits=8 with int16 data raises ValueError.
    if (bits && *bits != arrayBits)
        throw py::value_error("bits=" + std::to_string(*bits) + " does not match the array's " +
                              (is8 ? "uint8" : "int16") + " samples");
    return is8 ? AnalyseArray<uint8_t>(a, *rate, seconds, locator)
               : AnalyseArray<int16_t>(a, *rate, seconds, locator);
}

// Checks locator and seconds before touching the source, so a bad argument raises ValueError even
// for a path that does not exist. Arrays are analysed from memory, and their failures raise
// ValueError with errno 0. Paths become system bytes and are analysed with the GIL released; a
// failure carrying an errno raises OSError with the path.
py::dict Analyse(const py::object& source, std::optional<long> rate, std::optional<long> bits,
                 const std::string& locatorName, std::optional<long> secondsArg) {
    const int locator = LocatorOf(locatorName);
    const long seconds = SecondsOf(secondsArg);
    if (py::isinstance<py::array>(source)) {
        const ANALYSE_RESULT r = AnalyseNumpy(source.cast<py::array>(), rate, bits, seconds,
                                              locator);
        if (!r.error.empty()) RaiseError(0, r.error, {});
        return FieldsDict(ResultFields({}, r, true), false);
    }
    // With a path, rate and bits come from the WAV header, so passing either is refused rather
    // than used as an override.
    if (rate || bits)
        throw py::value_error("rate and bits are read from the file; give them only with an array");
    // The path becomes a std::string before the GIL is dropped, so AnalyseFile touches no Python
    // object.
    const std::string path = PathBytes(source);
    ANALYSE_RESULT r;
    {
        py::gil_scoped_release unlocked;
        r = AnalyseFile(path, seconds, locator);
    }
    if (!r.error.empty()) RaiseError(r.errorNumber, r.error, path);
    return FieldsDict(ResultFields(path, r, true), true);
}

// Converts one Python value to a field by its type. bool is tested before int because Python's
// bool is a subclass of int; otherwise True would become the whole number 1.
ANALYSE_FIELD FieldOf(const std::string& name, const py::handle& v, bool latin1) {
    ANALYSE_FIELD f;
    f.name = name;
    if (py::isinstance<py::bool_>(v)) {
        f.kind = ANALYSE_FIELD::FLAG;
        f.flag = v.cast<bool>();
    } else if (py::isinstance<py::int_>(v)) {
        f.kind = ANALYSE_FIELD::WHOLE;
        f.whole = v.cast<long long>();
    } else if (v.is_none() || py::isinstance<py::float_>(v)) {
        f.kind = ANALYSE_FIELD::NUMBER;
        f.number = v.is_none() ? NAN : v.cast<double>();
    } else if (py::isinstance<py::str>(v)) {
        f.kind = ANALYSE_FIELD::TEXT;
        // The name's original bytes: Latin-1 when the line said so, else as the system encodes it.
        f.text = latin1 ? py::reinterpret_borrow<py::str>(v).attr("encode")("latin-1").cast<std::string>()
                        : py::module_::import("os").attr("fsencode")(v).cast<std::string>();
    } else {
        // Any other type, such as a list or dict, raises TypeError naming the key.
        throw py::type_error("json_line: the value of '" + name +
                             "' is not str, int, float, bool or None");
    }
    return f;
}

std::string JsonLine(const py::dict& fields) {
    // The Latin-1 flag follows the truthiness of the file_latin1 value. As in FieldsDict, it
    // changes only how file itself is encoded.
    const bool latin1 = fields.contains("file_latin1") && py::bool_(fields["file_latin1"]);
    std::vector<ANALYSE_FIELD> out;
    // Fields are written in the dict's iteration order, so a dict returned by analyse reproduces
    // the command's field order.
    for (const auto& [key, value] : fields) {
        const std::string name = py::str(key).cast<std::string>();
        out.push_back(FieldOf(name, value, latin1 && name == "file"));
    }
    std::string line = FieldsLine(out);
    line.pop_back(); // the '\n'
    return line;
}
} // namespace

void AddAnalyse(py::module_& m) {
    // Defaults: no rate, bits or seconds, and the refined locator.
    m.def("analyse", &Analyse, py::arg("path_or_array"), py::arg("rate") = py::none(),
          py::arg("bits") = py::none(), py::arg("locator") = "refined",
          py::arg("seconds") = py::none(), kAnalyseDoc);
    m.def("json_line", &JsonLine, py::arg("fields"), kJsonLineDoc);
}

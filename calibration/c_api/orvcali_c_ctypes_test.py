"""The C interface from Python's ctypes, as a Python integrator uses it: maps through a correction
file as `orvcali map` does, fits one from measured values into the same bytes as `orvcali fit`,
gives each bad input its code and a UTF-8 text, and keeps the last error per thread.

    orvcali_c_ctypes_test.py LIBORVCALIC.so ORVCALI SAMPLE.cor
"""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

LIB, ORVCALI, SAMPLE = sys.argv[1:4]

OK, ARGUMENT, HANDLE, UNREADABLE, NOT_CORRECTION, DAMAGED = 0, 1, 2, 3, 4, 5
NO_FIELD_SIZE, ENGINE, FIT_REFUSED, WRITE = 6, 7, 8, 9
GALVO, MM = 0, 1


class FitOptions(ctypes.Structure):
    _fields_ = [("struct_size", ctypes.c_uint32), ("points", ctypes.c_int32),
                ("area_mm", ctypes.c_double), ("field_mm", ctypes.c_double),
                ("base", ctypes.c_char_p), ("through", ctypes.c_char_p),
                ("noise_um", ctypes.c_double)]


class FitSummary(ctypes.Structure):
    _fields_ = [("struct_size", ctypes.c_uint32), ("points", ctypes.c_int32),
                ("outliers", ctypes.c_int32), ("reserved", ctypes.c_int32),
                ("rms_residual_mm", ctypes.c_double), ("max_residual_mm", ctypes.c_double)]


def load(path):
    lib = ctypes.CDLL(path)
    handle = ctypes.c_void_p
    dbl = ctypes.c_double
    sig = {
        "orvcali_c_version": (ctypes.c_uint32, []),
        "orvcali_last_error": (ctypes.c_int, []),
        "orvcali_last_error_text": (ctypes.c_char_p, []),
        "orvcali_open": (ctypes.c_int, [ctypes.c_char_p, ctypes.POINTER(handle)]),
        "orvcali_open_with_field": (ctypes.c_int, [ctypes.c_char_p, dbl, ctypes.POINTER(handle)]),
        "orvcali_close": (ctypes.c_int, [handle]),
        "orvcali_field_size": (ctypes.c_int, [handle, ctypes.POINTER(dbl)]),
        "orvcali_map_point": (ctypes.c_int, [handle, ctypes.c_int, dbl, dbl,
                                             ctypes.POINTER(dbl), ctypes.POINTER(dbl)]),
        "orvcali_map_points": (ctypes.c_int, [handle, ctypes.c_int, ctypes.POINTER(dbl),
                                              ctypes.c_size_t, ctypes.POINTER(dbl)]),
        "orvcali_fit_options_init": (None, [ctypes.POINTER(FitOptions)]),
        "orvcali_fit": (ctypes.c_int, [ctypes.POINTER(FitOptions), ctypes.POINTER(dbl),
                                       ctypes.c_size_t, ctypes.c_char_p,
                                       ctypes.POINTER(FitSummary)]),
    }
    for name, (restype, argtypes) in sig.items():
        fn = getattr(lib, name)
        fn.restype, fn.argtypes = restype, argtypes
    return lib


C = load(LIB)


def last_error():
    return C.orvcali_last_error(), C.orvcali_last_error_text().decode("utf-8")


def open_cor(path):
    h = ctypes.c_void_p()
    status = C.orvcali_open(path.encode("utf-8"), ctypes.byref(h))
    return status, h


def doubles(values):
    return (ctypes.c_double * len(values))(*values)


def tool(*args, stdin=None):
    return subprocess.run([ORVCALI, *args], input=stdin, capture_output=True, text=True,
                          check=True).stdout


def measured_values(text):
    """The "N X Y" lines of `orvcali sim measure` as x0, y0, x1, y1, ... in row order."""
    rows = {}
    for line in text.splitlines():
        fields = line.split()
        if len(fields) == 3:
            rows[int(fields[0])] = (float(fields[1]), float(fields[2]))
    return [v for k in sorted(rows) for v in rows[k]]


class CInterfaceTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.sample = os.path.join(self.dir, "sample.cor")
        shutil.copy(SAMPLE, self.sample)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def test_version_serves_this_interface(self):
        self.assertEqual(C.orvcali_c_version() >> 16, 1)

    def test_maps_as_orvcali_map(self):
        points = [(0, 0), (40, -40), (10.5, -20.25), (-12.345, 7.5), (39.9, -39.9), (300, -300)]
        text = "".join("%r %r\n" % p for p in points)
        status, h = open_cor(self.sample)
        self.assertEqual(status, OK, last_error())
        xy = doubles([v for p in points for v in p])
        for unit, flags in ((GALVO, []), (MM, ["--mm"])):
            out = doubles([0.0] * len(xy))
            self.assertEqual(C.orvcali_map_points(h, unit, xy, len(points), out), OK)
            got = "".join("%.6f %.6f\n" % (out[2 * i], out[2 * i + 1]) for i in range(len(points)))
            self.assertEqual(got, tool("map", *flags, self.sample, stdin=text), flags)
            x, y = ctypes.c_double(), ctypes.c_double()
            self.assertEqual(C.orvcali_map_point(h, unit, 40, -40, ctypes.byref(x),
                                                 ctypes.byref(y)), OK)
            self.assertEqual((x.value, y.value), (out[2], out[3]))
        self.assertEqual(C.orvcali_close(h), OK)

    def test_fits_as_orvcali_fit(self):
        args = ["--points", "9", "--area", "120", "--field", "160"]
        measured = tool("sim", "measure", *args, "--seed", "3")
        with open(self.path("measured.txt"), "w") as f:
            f.write(measured)
        tool("fit", *args, "-q", "-o", self.path("tool.cor"), self.path("measured.txt"))
        values = measured_values(measured)
        options = FitOptions()
        C.orvcali_fit_options_init(ctypes.byref(options))
        options.points, options.area_mm, options.field_mm = 9, 120, 160
        summary = FitSummary(struct_size=ctypes.sizeof(FitSummary))
        out = self.path("ctypes.cor").encode("utf-8")
        status = C.orvcali_fit(ctypes.byref(options), doubles(values), 81, out,
                               ctypes.byref(summary))
        self.assertEqual(status, OK, last_error())
        self.assertEqual(summary.points, 81)
        with open(self.path("tool.cor"), "rb") as a, open(self.path("ctypes.cor"), "rb") as b:
            self.assertEqual(a.read(), b.read())
        # The fitted file opens with its own field size.
        status, h = open_cor(self.path("ctypes.cor"))
        self.assertEqual(status, OK, last_error())
        field = ctypes.c_double()
        self.assertEqual(C.orvcali_field_size(h, ctypes.byref(field)), OK)
        self.assertEqual(field.value, 160.0)
        C.orvcali_close(h)

    def test_bad_input_gives_a_code_and_a_text(self):
        with open(self.path("damaged.cor"), "w", newline="") as f:
            f.writelines(l for l in open(SAMPLE, newline="") if not l.startswith("PNT7="))
        with open(self.path("text.txt"), "w") as f:
            f.write("not a correction file\n")
        status, closed = open_cor(self.sample)
        C.orvcali_close(closed)
        h = ctypes.c_void_p()
        x, y = ctypes.c_double(), ctypes.c_double()
        options = FitOptions()
        C.orvcali_fit_options_init(ctypes.byref(options))
        options.points, options.area_mm, options.field_mm = 3, 80, 100
        flat = doubles([5.0] * 18)
        cases = [
            ("missing file", lambda: C.orvcali_open(self.path("缺少.cor").encode(), ctypes.byref(h)),
             UNREADABLE, "缺少.cor"),
            ("damaged file", lambda: C.orvcali_open(self.path("damaged.cor").encode(),
                                                    ctypes.byref(h)), DAMAGED, "damaged"),
            ("text file", lambda: C.orvcali_open(self.path("text.txt").encode(), ctypes.byref(h)),
             NOT_CORRECTION, "text.txt"),
            ("None path", lambda: C.orvcali_open(None, ctypes.byref(h)), ARGUMENT, "path"),
            ("None out", lambda: C.orvcali_open(self.sample.encode(), None), ARGUMENT, "out"),
            ("closed handle", lambda: C.orvcali_map_point(closed, GALVO, 1, 2, ctypes.byref(x),
                                                          ctypes.byref(y)), HANDLE, "handle"),
            ("made-up handle", lambda: C.orvcali_close(ctypes.c_void_p(0xDEADBEEF)), HANDLE,
             "handle"),
            ("None handle", lambda: C.orvcali_field_size(None, ctypes.byref(x)), HANDLE, "NULL"),
            ("None options", lambda: C.orvcali_fit(None, flat, 9, b"f.cor", None), ARGUMENT,
             "options"),
            ("marks in one place", lambda: C.orvcali_fit(ctypes.byref(options), flat, 9,
                                                         self.path("f.cor").encode(), None),
             FIT_REFUSED, "refused"),
        ]
        for what, call, code, word in cases:
            with self.subTest(what):
                self.assertEqual(call(), code)
                got_code, text = last_error()
                self.assertEqual(got_code, code)
                self.assertIn(word, text)
        self.assertFalse(os.path.exists(self.path("f.cor")))

    def test_last_error_is_per_thread(self):
        status, h = open_cor(self.sample)
        self.assertEqual(status, OK)
        seen = {}

        def fail_here():
            C.orvcali_open(b"", ctypes.byref(ctypes.c_void_p()))
            seen["other"] = last_error()

        thread = threading.Thread(target=fail_here)
        thread.start()
        thread.join()
        self.assertEqual(seen["other"][0], ARGUMENT)
        self.assertEqual(last_error(), (OK, ""))
        C.orvcali_close(h)

    def test_threads_map_while_the_handle_is_closed(self):
        status, h = open_cor(self.sample)
        self.assertEqual(status, OK)
        xy = doubles([10.0, -10.0] * 10000)
        results = []

        def mapper():
            out = doubles([0.0] * len(xy))
            codes = {C.orvcali_map_points(h, GALVO, xy, 10000, out) for _ in range(20)}
            results.append(codes)

        threads = [threading.Thread(target=mapper) for _ in range(4)]
        for t in threads:
            t.start()
        C.orvcali_close(h)
        for t in threads:
            t.join()
        for codes in results:
            self.assertTrue(codes <= {OK, HANDLE}, codes)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])

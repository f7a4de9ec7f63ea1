#!/usr/bin/env python3
"""layer_check.py on a copy of the tree with faults planted in it: each is found and named.

Usage: layer_check_test.py SOURCE_DIR
"""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layer_check  # noqa: E402

SOURCE_DIR = None


def copy_tree(source, target):
    """The C and C++ files and the layer table of source, copied into target."""
    for path in layer_check.source_files(source):
        os.makedirs(os.path.join(target, os.path.dirname(path)), exist_ok=True)
        shutil.copyfile(os.path.join(source, path), os.path.join(target, path))
    os.makedirs(os.path.join(target, "docs"), exist_ok=True)
    shutil.copyfile(os.path.join(source, layer_check.TABLE_DOC),
                    os.path.join(target, layer_check.TABLE_DOC))


class LayerCheckTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="layer_check_test.")
        copy_tree(SOURCE_DIR, self.dir)

    def reset(self):
        shutil.rmtree(self.dir)
        self.setUp()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def append(self, path, text):
        """Appends text to path (made when missing); the line number of its first line."""
        full = os.path.join(self.dir, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        lines = 0
        if os.path.exists(full):
            with open(full, encoding="utf-8") as f:
                lines = len(f.read().splitlines())
        with open(full, "a", encoding="utf-8") as f:
            f.write("\n" + text + "\n")
        return lines + 2

    def test_the_copied_tree_passes(self):
        self.assertEqual(layer_check.check(self.dir), [])

    def test_a_planted_include_is_named_by_file_and_line(self):
        # (file, include, whether the table allows it)
        cases = [
            ("record/galvo_cal_record.h", "calibration/cal_alg.h", False),
            ("engine/source.h", "sim/scan_head.h", False),
            ("engine/source_test.cpp", "sim/scan_head.h", True),
            ("hostapi/mark_mgr.h", "calibration/ini_file.h", False),
            ("dialogs/ccd/ccd_gal_cal.h", "module/module_entry.h", False),
            ("dialogs/ccd/ccd_gal_cal.h", "simhost/sim_mark_mgr.h", False),
            ("vision/frame_source.h", "vision/sim/sim_frame_source.h", False),
            ("vision/camera_model_test.cpp", "vision/sim/sim_frame_source.h", True),
            ("calibration/engine_lib.h", "engine/galvofit.h", True),
            ("calibration/engine_lib.h", "engine/source.h", False),
            ("apps/orvcali/main.cpp", "vision/sim/sim_frame_source.h", True),
        ]
        for path, included, ok in cases:
            with self.subTest(path=path, included=included):
                self.reset()
                line = self.append(path, f'#include "{included}"')
                problems = layer_check.check(self.dir)
                if ok:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertTrue(problems[0].startswith(f'{path}:{line}: includes "{included}"'),
                                    problems[0])

    def test_a_folder_without_a_row_fails(self):
        self.append("newfolder/thing.cpp", '#include "platform/files.h"')
        self.assertEqual(layer_check.check(self.dir),
                         ["newfolder/: holds code but has no row in the layer table "
                          "(docs/architecture.md)"])

    def test_a_cycle_in_the_table_fails(self):
        doc = os.path.join(self.dir, layer_check.TABLE_DOC)
        with open(doc, encoding="utf-8") as f:
            text = f.read()
        row = "| `hostapi/` | `platform/`, "
        self.assertIn(row, text)
        with open(doc, "w", encoding="utf-8") as f:
            f.write(text.replace(row, "| `hostapi/` | `calibration/`, `platform/`, "))
        problems = layer_check.check(self.dir)
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("cycle: calibration -> hostapi -> calibration", problems[0])


if __name__ == "__main__":
    SOURCE_DIR = sys.argv.pop(1)
    unittest.main()

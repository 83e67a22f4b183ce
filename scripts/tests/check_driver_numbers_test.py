#!/usr/bin/python3
"""The local setting-ID rule of check-driver-numbers over a small driver tree made for each
case, with the real run list: a source's own constant for a function ID fails, its kFid name
and constants that are no function ID pass."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, '..', 'check-driver-numbers')
RUNS = os.path.join(HERE, '..', '..', 'driver', 'data', 'include', 'dma_runs.def')


class LocalSettingIds(unittest.TestCase):
    def run_check(self, rel, text):
        """Runs the check over a tree of the run list and one source; (exit code, output)."""
        with tempfile.TemporaryDirectory() as driver:
            os.makedirs(os.path.join(driver, 'data', 'include'))
            shutil.copy(RUNS, os.path.join(driver, 'data', 'include', 'dma_runs.def'))
            os.makedirs(os.path.dirname(os.path.join(driver, rel)), exist_ok=True)
            with open(os.path.join(driver, rel), 'w') as f:
                f.write(text)
            done = subprocess.run([sys.executable, CHECK, driver], capture_output=True, text=True)
            return done.returncode, done.stdout

    def test_local_ids(self):
        use = 'use its kFid name (setting_names.h), named once in dma_runs.def'
        cases = [
            ('a public setting beside its kFid name', 'common/src/a.cpp', 'constexpr WORD kIdOrientation = 7;\n', 1,
             f'common/src/a.cpp:1: local setting ID kIdOrientation = 7: {use}'),
            ('two on one line, in hex', 'render/src/b.cpp',
             'namespace {\nconstexpr WORD kIdPaperSize = 0x8, kIdPaperLength = 0x9;\n}\n', 1,
             f'render/src/b.cpp:2: local setting ID kIdPaperSize = 0x8: {use}\n'
             f'render/src/b.cpp:2: local setting ID kIdPaperLength = 0x9: {use}'),
            ('in a header', 'data/include/c.h', 'inline constexpr WORD kIdStapleMode = 5134;\n', 1,
             f'data/include/c.h:1: local setting ID kIdStapleMode = 5134: {use}'),
            ('the kFid name', 'common/src/d.cpp', 'WORD f() { return kFidOrientation; }\n', 0, ''),
            ('a number that is no function ID', 'common/src/e.cpp', 'constexpr WORD kIdNone = 0xFFFF;\n', 0, ''),
            ('a constant that is no ID by its name', 'common/src/g.cpp', 'constexpr WORD kRoomApplied = 5;\n', 0, ''),
            ('a local still listed, in its own file', 'common/src/devmode_ops.cpp', 'constexpr WORD kIdCompareText = 297;\n',
             0, ''),
            ('the listed name in another file', 'data/src/other.cpp', 'constexpr WORD kIdCompareText = 297;\n', 1,
             f'data/src/other.cpp:1: local setting ID kIdCompareText = 297: {use}'),
        ]
        for name, rel, text, code, output in cases:
            with self.subTest(name):
                rc, out = self.run_check(rel, text)
                self.assertEqual(rc, code, out)
                self.assertEqual(out.strip(), output)


if __name__ == '__main__':
    unittest.main()

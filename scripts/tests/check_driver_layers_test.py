#!/usr/bin/python3
"""check-driver-layers over small objects and trees made for each case: a call loop it names
passes, any other loop (a new one, or a named loop with a source more or less) fails; a lower
layer that includes, compiles or calls anything of the upper one fails."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'check-driver-layers')
SESSION = ['doc_control', 'fax_job', 'held_replay', 'job_stream', 'sheets', 'stream_copy']


def compile_objects(work, calls):
    """One object a source, defining its function and calling the ones it names; their paths."""
    objects = []
    for stem, callees in calls.items():
        source = os.path.join(work, stem + '.cpp')
        with open(source, 'w') as f:
            f.writelines('void fn_%s();\n' % c for c in callees)
            f.write('void fn_%s() {\n' % stem)
            f.writelines('    fn_%s();\n' % c for c in callees)
            f.write('}\n')
        objects.append(os.path.join(work, stem + '.o'))
        subprocess.run(['c++', '-c', '-O0', source, '-o', objects[-1]], check=True)
    return objects


def ring(stems):
    """Each source calls the next, the last the first."""
    return {s: [stems[(i + 1) % len(stems)]] for i, s in enumerate(stems)}


class CallLoops(unittest.TestCase):
    def run_check(self, calls):
        """Compiles the sources and runs the check over them; (exit code, output)."""
        with tempfile.TemporaryDirectory() as work:
            objects = compile_objects(work, calls)
            done = subprocess.run([sys.executable, CHECK, 'calls'] + objects, capture_output=True, text=True)
            return done.returncode, done.stdout

    def test_loops(self):
        cases = [
            ('no loop', {'a': ['b'], 'b': ['c'], 'c': []}, 0, ''),
            ('two sources calling each other', {'a': ['b'], 'b': ['a']}, 1, 'call loop: a <-> b'),
            ('three through each other', ring(['a', 'b', 'c']), 1, 'call loop: a <-> b <-> c'),
            ('the named session loop', ring(SESSION), 0, ''),
            ('the session loop with page_setup back in', ring(SESSION + ['page_setup']), 1,
             'call loop: doc_control <-> fax_job <-> held_replay <-> job_stream <-> page_setup <-> '
             'sheets <-> stream_copy'),
            ('part of the session loop alone', ring(['job_stream', 'sheets']), 1,
             'call loop: job_stream <-> sheets'),
            ('the named loop beside a new one', dict(ring(SESSION), x=['y'], y=['x']), 1, 'call loop: x <-> y'),
        ]
        for name, calls, code, output in cases:
            with self.subTest(name):
                rc, out = self.run_check(calls)
                self.assertEqual(rc, code, out)
                self.assertEqual(out.strip(), output)


# A tree of a lower and an upper layer as the driver keeps them; each case adds its own files.
BASE_TREE = {
    'common/include/lists.h': '#pragma once\n',
    'common/src/lists.cpp': '#include "lists.h"\n',
    'common/CMakeLists.txt': 'add_library(common STATIC src/lists.cpp)\n',
    'ui/include/sheet.h': '#pragma once\n#include "lists.h"\n',
    'ui/src/sheet.cpp': '#include "sheet.h"\n',
    'ui/CMakeLists.txt': 'add_library(ui STATIC src/sheet.cpp)\n',
}


class Climbs(unittest.TestCase):
    def run_below(self, files):
        """Writes the base tree with `files` over it and checks common below ui."""
        with tempfile.TemporaryDirectory() as work:
            for path, text in dict(BASE_TREE, **files).items():
                os.makedirs(os.path.dirname(os.path.join(work, path)), exist_ok=True)
                with open(os.path.join(work, path), 'w') as f:
                    f.write(text)
            done = subprocess.run([sys.executable, CHECK, 'below', os.path.join(work, 'common'),
                                   os.path.join(work, 'ui')], capture_output=True, text=True)
            return done.returncode, done.stdout

    def test_includes_and_sources(self):
        cases = [
            ('the upper layer using the lower', {}, 0, ''),
            ('a lower source including an upper header',
             {'common/src/lists.cpp': '#include "lists.h"\n#include "sheet.h"\n'}, 1,
             'climb: common/src/lists.cpp includes ui/include/sheet.h'),
            ('a lower header including an upper header',
             {'common/include/lists.h': '#pragma once\n#include "sheet.h"\n'}, 1,
             'climb: common/include/lists.h includes ui/include/sheet.h'),
            ('a header of the same name in both layers is the lower one\'s',
             {'common/include/sheet.h': '#pragma once\n',
              'common/src/lists.cpp': '#include "sheet.h"\n'}, 0, ''),
            ('the lower layer\'s tests may reach up',
             {'common/tests/lists_test.cpp': '#include "sheet.h"\n'}, 0, ''),
            ('the lower library compiling an upper source',
             {'common/CMakeLists.txt': 'add_library(common STATIC src/lists.cpp\n'
                                       '            ${CMAKE_CURRENT_SOURCE_DIR}/../ui/src/sheet.cpp)\n'}, 1,
             'climb: common/CMakeLists.txt compiles ui/src/sheet.cpp'),
            ('a comment naming an upper source',
             {'common/CMakeLists.txt': '# not ../ui/src/sheet.cpp\nadd_library(common STATIC src/lists.cpp)\n'},
             0, ''),
        ]
        for name, files, code, output in cases:
            with self.subTest(name):
                rc, out = self.run_below(files)
                self.assertEqual(rc, code, out)
                self.assertEqual(out.strip(), output)

    def test_calls(self):
        """The lower library's members against the upper library's definitions."""
        cases = [
            ('the upper library calling the lower', {'lists': []}, {'sheet': ['lists']}, 0, ''),
            ('a lower member calling an upper function', {'lists': [], 'messages': ['sheet']},
             {'sheet': ['lists']}, 1, 'climb: messages uses fn_sheet() of sheet'),
        ]
        for name, lower, upper, code, output in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as work:
                archives = []
                for layer, calls in (('lower', lower), ('upper', upper)):
                    os.makedirs(os.path.join(work, layer))
                    objects = compile_objects(os.path.join(work, layer), calls)
                    archives.append(os.path.join(work, 'lib%s.a' % layer))
                    subprocess.run(['ar', 'rcs', archives[-1]] + objects, check=True)
                done = subprocess.run([sys.executable, CHECK, 'below-calls'] + archives, capture_output=True,
                                      text=True)
                self.assertEqual(done.returncode, code, done.stdout)
                self.assertEqual(done.stdout.strip(), output)


if __name__ == '__main__':
    unittest.main()

#!/usr/bin/python3
"""The call-loop check of check-driver-layers over small objects made for each case: a loop it
names passes, any other loop (a new one, or a named loop with a source more or less) fails."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'check-driver-layers')
SESSION = ['doc_control', 'fax_job', 'held_replay', 'job_stream', 'sheets', 'stream_copy']


def ring(stems):
    """Each source calls the next, the last the first."""
    return {s: [stems[(i + 1) % len(stems)]] for i, s in enumerate(stems)}


class CallLoops(unittest.TestCase):
    def run_check(self, calls):
        """Compiles one object a source (defining its function, calling the ones it names) and
        runs the check over them; (exit code, output)."""
        with tempfile.TemporaryDirectory() as work:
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


if __name__ == '__main__':
    unittest.main()

#!/usr/bin/python3
"""check-platform-layers over small trees made for each case: a platform that reaches the
system only at run time passes; an include of a system header, by name or by path, a link of a
family's library (one a loop makes included) and an include folder into a family each fail."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'check-platform-layers')

# A tree with a driver library, a platform area and a host program that loads the driver's
# module by name, each case adding one file or replacing one.
BASE = {
    'driver/CMakeLists.txt': 'foreach(_name modeaccess modeaccess32)\n  add_library(${_name} SHARED a.cpp)\nendforeach()\n'
                             'add_library(drvcommon STATIC b.cpp)\n',
    'driver/common/include/drvdma.h': '#pragma once\n',
    'platform/base/include/winbase.h': '#pragma once\n',
    'platform/hosts/m714e/CMakeLists.txt': 'add_executable(m714e main.cpp)\n'
                                           'target_link_libraries(m714e PRIVATE plat_base)\n'
                                           'add_dependencies(m714e modeaccess drvcommon)\n',
    'platform/hosts/m714e/main.cpp': '#include <windows.h>\n#include "winbase.h"\nint main() { return 0; }\n',
    'outside/device/sim_device.h': '#pragma once\n',
}


def run_check(changes):
    with tempfile.TemporaryDirectory() as root:
        for path, text in dict(BASE, **changes).items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), 'w') as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout.strip()


class PlatformLayers(unittest.TestCase):
    def test_cases(self):
        main = 'platform/hosts/m714e/main.cpp'
        cmake = 'platform/hosts/m714e/CMakeLists.txt'
        cases = [
            ('run-time reach only', {}, 0, ''),
            ('a stand-in of outside', {main: '#include "sim_device.h"\n'}, 0, ''),
            ('a header the platform has too', {'driver/common/include/winbase.h': ''}, 0, ''),
            ('a system header by name', {main: '#include "drvdma.h"\n'}, 1,
             'include: platform/hosts/m714e/main.cpp includes "drvdma.h"'),
            ('a system header by path', {main: '#include "../../../driver/common/include/drvdma.h"\n'}, 1,
             'include: platform/hosts/m714e/main.cpp includes "../../../driver/common/include/drvdma.h"'),
            ('a family library linked', {cmake: 'target_link_libraries(m714e PRIVATE plat_base drvcommon)\n'}, 1,
             'link: platform/hosts/m714e/CMakeLists.txt links m714e to drvcommon'),
            ('a library a loop makes', {cmake: 'target_link_libraries(m714e PRIVATE modeaccess32)\n'}, 1,
             'link: platform/hosts/m714e/CMakeLists.txt links m714e to modeaccess32'),
            ('an include folder of a family',
             {cmake: 'target_include_directories(m714e PRIVATE ${PROJECT_SOURCE_DIR}/driver/render/include)\n'}, 1,
             'include directory: platform/hosts/m714e/CMakeLists.txt gives ${PROJECT_SOURCE_DIR}/driver/render/include'),
        ]
        for name, changes, code, output in cases:
            with self.subTest(name):
                rc, out = run_check(changes)
                self.assertEqual(rc, code, out)
                self.assertEqual(out, output)


if __name__ == '__main__':
    unittest.main()

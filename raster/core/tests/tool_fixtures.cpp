// Fixture files made by outside tools and the python3-pil view of them.
#include "tool_fixtures.h"

#include "RstStatus.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include "test_python.h"

std::string fixture_path(const std::string& name) {
    const char* root = std::getenv("M714E_HOST_ROOT");
    return std::string(root ? root : "/tmp") + "/" + name;
}

FileBytes make_fixture(const std::string& name, const std::string& command) {
    const std::string path = fixture_path(name);
    std::remove(path.c_str());
    const std::string line = "OUT='" + path + "'; export OUT; " + command;
    if (m714e::test::shell(line) != 0) return {};
    std::ifstream in(path, std::ios::binary);
    return FileBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string python_patch(const std::string& code) {
    return " && /usr/bin/python3 -c \"import struct,sys,zlib; d=bytearray(open(sys.argv[1],'rb').read()); " + code +
           "; open(sys.argv[1],'wb').write(d)\" \"$OUT\"";
}

std::string run_python(const std::string& program, const std::string& path) {
    const std::string script = fixture_path("view.py");
    std::ofstream(script) << program;
    const std::string command = "/usr/bin/python3 '" + script + "' '" + path + "'";
    std::string out;
    const m714e::test::Captured c = m714e::test::capture(command);
    out = c.out;
    return out;
}

namespace {

FileBytes from_hex(const std::string& hex) {
    FileBytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

}  // namespace

PilView pil_view(const std::string& path) {
    static const char kProgram[] =
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1])\n"
        "im.load()\n"
        "pal = im.getpalette() if im.mode == 'P' else None\n"
        "print(im.mode, im.size[0], im.size[1])\n"
        "print(im.tobytes().hex() or '-')\n"
        "print(bytes(pal).hex() if pal else '-')\n";
    std::istringstream out(run_python(kProgram, path));
    PilView view;
    std::string pixels, palette;
    out >> view.mode >> view.width >> view.height >> pixels >> palette;
    if (pixels != "-") view.pixels = from_hex(pixels);
    if (palette != "-") view.palette = from_hex(palette);
    return view;
}

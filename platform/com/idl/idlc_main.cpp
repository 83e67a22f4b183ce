// idlc: the layer's interface-definition compiler, a build-machine program as rcc is.
//   idlc [--header F] [--iid F] [--tlb F] <file.idl>
// Each output is written whole (to a temporary beside it, then renamed) or not at all. Exit 0
// done, 1 a definition it cannot take (file:line: reason on standard error), 2 bad arguments.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "idl_generate.h"
#include "typelib_description.h"

namespace {

bool writeWhole(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    return !ec;
}

int usage() {
    std::cerr << "usage: idlc [--header FILE] [--iid FILE] [--tlb FILE] <file.idl>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string header, iid, tlb, input;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << "usage: idlc [--header FILE] [--iid FILE] [--tlb FILE] <file.idl>\n"
                         "  compiles interface definitions into a C++ header, the identifiers' source\n"
                         "  and the type library's description\n";
            return 0;
        }
        std::string* slot = a == "--header" ? &header : a == "--iid" ? &iid : a == "--tlb" ? &tlb : nullptr;
        if (slot) {
            if (++i >= argc) return usage();
            *slot = argv[i];
        } else if (!a.empty() && a[0] != '-' && input.empty()) {
            input = a;
        } else {
            return usage();
        }
    }
    if (input.empty()) return usage();
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::cerr << input << ": cannot be read\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    const std::string base = std::filesystem::path(input).stem().string();
    try {
        const m714e::idl::Definitions d = m714e::idl::parse(text.str(), input);
        if (!tlb.empty() && !d.hasLibrary) throw m714e::idl::Error(input, 1, "a type library needs a library block");
        struct Output {
            const std::string& path;
            std::string text;
        };
        const Output outputs[] = {
            {header, header.empty() ? "" : m714e::idl::headerText(d, base)},
            {iid, iid.empty() ? "" : m714e::idl::identifiersText(d, base)},
            {tlb, tlb.empty() ? "" : m714e::typelib::write(d.library)},
        };
        for (const Output& o : outputs)
            if (!o.path.empty() && !writeWhole(o.path, o.text)) {
                std::cerr << o.path << ": cannot be written\n";
                return 1;
            }
    } catch (const m714e::idl::Error& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}

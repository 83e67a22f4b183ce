// rcc: compiles resource scripts into a C++ source holding the module's resource directory,
// exported under the one symbol the resource calls look for.
//
//   rcc [-I dir]... [-D NAME[=value]]... [-l langid] -o out.cpp [-d out.d] script.rc...
//
// -l gives the language of resources before any LANGUAGE statement (hexadecimal, default
// 0409). -d writes a make-style dependency file listing every script, header and resource
// file read. Resource files are found beside their script, then in the -I folders.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "rc_error.h"
#include "rc_lexer.h"
#include "rc_model.h"
#include "rc_parser.h"
#include "rc_preprocessor.h"
#include "win/resdir.h"

namespace {

struct Options {
    std::vector<std::filesystem::path> includeDirs;
    std::vector<std::pair<std::string, std::string>> defines;
    uint16_t language = 0x0409;
    std::filesystem::path output;
    std::filesystem::path depfile;
    std::vector<std::filesystem::path> scripts;
};

[[noreturn]] void usage(const std::string& why) {
    std::cerr << "rcc: " << why << "\n"
              << "usage: rcc [-I dir]... [-D NAME[=value]]... [-l langid] -o out.cpp [-d out.d] script.rc...\n";
    std::exit(2);
}

Options parseArgs(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (a.size() > 2) return a.substr(2);
            if (i + 1 >= argc) usage("missing value for " + a);
            return argv[++i];
        };
        if (a.rfind("-I", 0) == 0) {
            o.includeDirs.emplace_back(value());
        } else if (a.rfind("-D", 0) == 0) {
            std::string d = value();
            size_t eq = d.find('=');
            o.defines.emplace_back(d.substr(0, eq), eq == std::string::npos ? "1" : d.substr(eq + 1));
        } else if (a.rfind("-l", 0) == 0) {
            std::string v = value();
            char* end = nullptr;
            unsigned long lang = std::strtoul(v.c_str(), &end, 16);
            if (v.empty() || *end || lang > 0xFFFF) usage("bad language " + v);
            o.language = static_cast<uint16_t>(lang);
        } else if (a == "-o") {
            o.output = value();
        } else if (a == "-d") {
            o.depfile = value();
        } else if (!a.empty() && a[0] == '-') {
            usage("unknown option " + a);
        } else {
            o.scripts.emplace_back(a);
        }
    }
    if (o.output.empty()) usage("no output file (-o)");
    if (o.scripts.empty()) usage("no script given");
    return o;
}

std::string generatedSource(const std::vector<uint8_t>& blob, const std::vector<std::filesystem::path>& scripts) {
    std::ostringstream out;
    out << "// Resources compiled by rcc from";
    for (const auto& s : scripts) out << ' ' << s.filename().string();
    out << ". Generated at build time: edit the script instead.\n";
    // Every module has its own, found by name in that module: protected, so that an executable's
    // resources, which it exports too, never take the place of a module's.
    out << "extern \"C\" __attribute__((visibility(\"protected\"), aligned(16), used)) const unsigned char "
        << M714E_RESOURCE_SYMBOL << "[" << blob.size() << "] = {\n";
    char hex[8];
    for (size_t i = 0; i < blob.size(); ++i) {
        std::snprintf(hex, sizeof hex, "0x%02x,", blob[i]);
        out << (i % 16 == 0 ? "    " : " ") << hex;
        if (i % 16 == 15 || i + 1 == blob.size()) out << '\n';
    }
    out << "};\n";
    return out.str();
}

std::string escapeForMake(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

// Written beside the target and renamed over it, so a build never sees half a file.
void writeWhole(const std::filesystem::path& target, const std::string& content) {
    std::filesystem::path temp = target;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << content;
        out.close();
        if (!out) throw rc::Error(rc::Location{}, "cannot write " + temp.string());
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        throw rc::Error(rc::Location{}, "cannot write " + target.string());
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o = parseArgs(argc, argv);
    try {
        rc::ResourceSet resources;
        rc::ResourceFiles files{o.includeDirs, {}};
        std::vector<std::filesystem::path> read;
        for (const auto& script : o.scripts) {
            // Each script is compiled on its own, as rc.exe would: its own macros and language.
            rc::Preprocessor pp(o.includeDirs);
            pp.define("RC_INVOKED", "1");
            for (const auto& [name, value] : o.defines) pp.define(name, value);
            pp.run(script);
            rc::parseScript(rc::tokenize(pp.lines()), pp.defines(), o.language, files, resources);
            read.insert(read.end(), pp.filesRead().begin(), pp.filesRead().end());
        }
        read.insert(read.end(), files.read.begin(), files.read.end());
        resources.finishStringTables();
        writeWhole(o.output, generatedSource(rc::buildDirectory(resources.resources()), o.scripts));
        if (!o.depfile.empty()) {
            std::string deps = escapeForMake(o.output.string()) + ":";
            for (const auto& f : read) deps += " \\\n  " + escapeForMake(std::filesystem::absolute(f).string());
            writeWhole(o.depfile, deps + "\n");
        }
    } catch (const rc::Error& e) {
        std::cerr << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "rcc: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

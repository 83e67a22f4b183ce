// Writes the INI reader's fuzz seeds into the folder given, each made by the profile writers:
// sections, keys, whole sections and deletes, in an ANSI file, a UTF-8 one and a UTF-16 one
// (the writers keep the encoding a file starts with: a byte-order mark alone).
//   plat_ini_seeds <folder>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "win/plat.h"

namespace {

bool fill(const WCHAR* file) {
    return WritePrivateProfileStringW(u"General", u"Name", u"M714e printer", file) &&
           WritePrivateProfileStringW(u"General", u"Copies", u"0x10", file) &&
           WritePrivateProfileStringW(u"General", u"Quoted", u"\"  spaced  \"", file) &&
           WritePrivateProfileStringW(u"Paper", u"Size", u"A4", file) &&
           WritePrivateProfileStringW(u"Paper", u"Gone", u"x", file) &&
           WritePrivateProfileStringW(u"Paper", u"Gone", nullptr, file) &&
           WritePrivateProfileSectionW(u"Lines", u"a=1\0b = two\0bare\0", file) &&
           WritePrivateProfileStringW(u"Empty", u"Key", u"", file) &&
           WritePrivateProfileStringW(u"Deleted", u"Key", u"v", file) &&
           WritePrivateProfileStringW(u"Deleted", nullptr, nullptr, file) &&
           WritePrivateProfileStringW(u"Fran\u00e7ais \u65e5\u672c", u"\u540d\u524d",
                                      u"\u5024 \u00e9t\u00e9", file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: plat_ini_seeds <folder>\n");
        return 2;
    }
    const std::filesystem::path out(argv[1]);
    std::filesystem::create_directories(out);
    const struct {
        const char* name;
        std::string start;
    } files[] = {{"seed_ansi.ini", ""}, {"seed_utf8.ini", "\xEF\xBB\xBF"}, {"seed_utf16.ini", "\xFF\xFE"}};
    for (const auto& f : files) {
        const std::u16string windows = u"C:\\" + plat::fromUtf8(f.name);
        {
            std::ofstream start(plat::hostPath(windows), std::ios::binary | std::ios::trunc);
            start << f.start;
        }
        if (!fill(windows.c_str())) {
            std::fprintf(stderr, "plat_ini_seeds: cannot write %s (error %lu)\n", f.name, (unsigned long)GetLastError());
            return 1;
        }
        std::filesystem::copy_file(plat::hostPath(windows), out / f.name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return 0;
}

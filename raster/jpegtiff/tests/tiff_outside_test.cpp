// Files written through the tag model and the directory writer, read back by outside readers:
// libtiff's tiffdump (every entry's type, count and values) and tiffinfo (no warning), exiftool
// (tag values by name, the global parameters, the colour profile, no warning) and python3-pil
// (the strips decode to the pixels written). Three chained pages, in both byte orders, with
// every entry type the writer emits.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "tiff_page_fixture.h"
#include "tool_fixtures.h"
#include "test_python.h"

namespace {

using T = RstTIFFTypes;
using Bytes = std::vector<unsigned char>;

// A minimal colour profile exiftool reads without complaint: header and one text tag.
Bytes tiny_icc_profile() {
    Bytes icc(154, 0);
    const auto be32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) icc[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
    };
    const auto text = [&](size_t at, const char* s) { std::copy(s, s + 4, icc.begin() + static_cast<long>(at)); };
    be32(0, 154);
    be32(8, 0x02100000);
    text(12, "mntr");
    text(16, "GRAY");
    text(20, "XYZ ");
    text(36, "acsp");
    be32(128, 1);
    text(132, "cprt");
    be32(136, 144);
    be32(140, 10);
    text(144, "text");
    icc[152] = 'x';
    return icc;
}

struct OutsideFile {
    std::unique_ptr<TestPage> fax, palette, gray;
    std::string path;
    Bytes bytes;

    explicit OutsideFile(uint32_t order) {
        // A 16 × 4 all-white page in T.6: one V0 code a line, then EOFB.
        fax = std::make_unique<TestPage>(16, 4, 1, 1, 0, 0);
        RstTIFFFXHeader& a = fax->header;
        a.set_compression(T::kCompressionCCITTT6);
        fax->data = {0xF0, 0x01, 0x00, 0x10};
        a.strip_byte_counts = {4};
        a.software = "m714e";
        a.artist = "abc";
        a.date_time = "2026:12:17 08:00:00";
        a.page_number = {0, 3};
        a.x_position = {1, 2};
        a.white_point = {{3127, 10000}, {3290, 10000}};
        a.decode = {{0, 1}, {1, 1}};
        a.default_image_color = {0};
        a.bad_fax_lines = 0;
        a.clean_fax_data = 0;
        a.consecutive_bad_fax_lines = 0;
        a.icc_profile = tiny_icc_profile();
        RstWriteTIFFGlobalParameters& g = fax->add_global_parameters();
        g.profile_type = 1;
        g.fax_profile = 2;
        g.coding_methods = 2;
        g.version_year = {'1', '9', '9', '8'};
        g.mode_number = 0;

        // 5 × 3 at 4 bits through a 16-entry colour map, indices 1, 2, 1, 2, 1 a row.
        palette = std::make_unique<TestPage>(5, 3, 4, 1, 0, 0x12);
        RstTIFFFXHeader& b = palette->header;
        b.photometric_interpretation = T::kPhotometricPalette;
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 16; ++i) b.color_map.push_back(static_cast<uint16_t>(i * 4096 + c * 100));
        b.indexed = 1;
        b.make = "Corvane";
        b.model = "M714e";
        b.copyright = "(c)";
        b.host_computer = "host";
        b.document_name = "doc";
        b.image_description = "desc";
        b.target_printer = "tp";

        // 7 × 6 gray, its one strip given by StripRowCounts, a background layer.
        gray = std::make_unique<TestPage>(7, 6, 8, 1, 0, 0x80);
        RstTIFFFXHeader& c = gray->header;
        c.photometric_interpretation = T::kPhotometricBlackIsZero;
        c.strip_row_counts = {6};
        c.image_layer = {1, 0};
        c.y_position = {3, 1};
        c.primary_chromaticities = {{64, 100}, {33, 100}, {30, 100}, {60, 100}, {15, 100}, {6, 100}};
        c.ycbcr_coefficients = {{299, 1000}, {587, 1000}, {114, 1000}};

        for (TestPage* p : pages()) p->header.byte_order = order;
        bytes = write_file(pages());
        path = fixture_path(order == T::kBigEndian ? "written_mm.tif" : "written_ii.tif");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    ~OutsideFile() { std::remove(path.c_str()); }

    std::vector<TestPage*> pages() const { return {fax.get(), palette.get(), gray.get()}; }
};

struct CommandResult {
    std::string out;
    int status = -1;
};

// Runs a command; its standard output only, or with `2>&1` in the command both.
CommandResult run(const std::string& command) {
    CommandResult r;
    const m714e::test::Captured c = m714e::test::capture(command);
    r.out = c.out;
    r.status = c.status;
    return r;
}

const char* type_name(uint32_t type) {
    switch (type) {
    case T::kByte: return "BYTE";
    case T::kAscii: return "ASCII";
    case T::kShort: return "SHORT";
    case T::kLong: return "LONG";
    case T::kRational: return "RATIONAL";
    case T::kSRational: return "SRATIONAL";
    case T::kUndefined: return "UNDEFINED";
    default: return "?";
    }
}

std::string format_double(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// An entry as tiffdump prints it: "TYPE (code) count<values>", values from the model's memory.
std::string dump_form(const RstWriteTIFFIFDEntry& e) {
    std::ostringstream s;
    s << type_name(e.type) << " (" << e.type << ") " << e.count << "<";
    const void* v = e.values ? e.values : &e.value;
    for (uint32_t i = 0; i < e.count; ++i) {
        if (e.type == T::kAscii) {
            const char ch = static_cast<const char*>(v)[i];
            s << (ch ? std::string(1, ch) : std::string("\\0"));
            continue;
        }
        if (i) s << ' ';
        switch (e.type) {
        case T::kShort: s << static_cast<const uint16_t*>(v)[i]; break;
        case T::kLong: s << static_cast<const uint32_t*>(v)[i]; break;
        case T::kRational: {
            const RstRational& r = static_cast<const RstRational*>(v)[i];
            s << format_double(static_cast<double>(r.numerator) / r.denominator);
            break;
        }
        case T::kSRational: {
            const RstSRational& r = static_cast<const RstSRational*>(v)[i];
            s << format_double(static_cast<double>(r.numerator) / r.denominator);
            break;
        }
        case T::kUndefined: {
            const unsigned b = static_cast<const unsigned char*>(v)[i];
            char hex[8];
            std::snprintf(hex, sizeof hex, b ? "0x%x" : "00", b);
            s << hex;
            break;
        }
        default: s << "?";
        }
    }
    s << ">";
    return s.str();
}

// tiffdump's directories: the offsets (this, next) and the entries by tag.
struct DumpedDirectory {
    uint32_t offset = 0, next = 0;
    std::map<uint32_t, std::string> entries;
};

// One "name (tag) TYPE (code) count<values>" or "tag (0xhex) TYPE (code) count<values>" line:
// the tag and the part from TYPE on; false for any other line.
bool dump_entry(const std::string& line, uint32_t& tag, std::string& form) {
    const size_t lt = line.find('<');
    if (lt == std::string::npos || line.back() != '>') return false;
    const std::string prefix = line.substr(0, lt);
    const size_t count = prefix.rfind(' ');
    const size_t code = count == std::string::npos || count == 0 ? std::string::npos : prefix.rfind(' ', count - 1);
    const size_t type = code == std::string::npos || code == 0 ? std::string::npos : prefix.rfind(' ', code - 1);
    if (type == std::string::npos || type == 0) return false;
    form = line.substr(type + 1);
    std::string before = prefix.substr(0, type);
    const size_t last = before.rfind(' ');
    std::string token = before.substr(last == std::string::npos ? 0 : last + 1);
    if (token.rfind("(0x", 0) == 0) {
        before = before.substr(0, last == std::string::npos ? 0 : last);
        token = before.substr(before.rfind(' ') == std::string::npos ? 0 : before.rfind(' ') + 1);
    } else if (token.size() > 2 && token.front() == '(' && token.back() == ')') {
        token = token.substr(1, token.size() - 2);
    }
    if (token.empty() || token.find_first_not_of("0123456789") != std::string::npos) return false;
    tag = static_cast<uint32_t>(std::stoul(token));
    return true;
}

std::vector<DumpedDirectory> tiffdump(const std::string& path) {
    const CommandResult r = run("tiffdump -m 100000 '" + path + "' 2>&1");
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<DumpedDirectory> dirs;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        unsigned offset = 0, next = 0;
        uint32_t tag = 0;
        std::string form;
        if (std::sscanf(line.c_str(), "Directory %*u: offset %u (%*[^)]) next %u", &offset, &next) == 2)
            dirs.push_back({offset, next, {}});
        else if (!dirs.empty() && dump_entry(line, tag, form))
            dirs.back().entries[tag] = form;
        else if (!line.empty() && line.rfind("Magic:", 0) != 0 && line != path + ":")
            ADD_FAILURE() << "tiffdump: " << line;
    }
    return dirs;
}

// exiftool's "[group] name : value" lines, keyed "group:name".
std::map<std::string, std::string> exiftool(const std::string& path) {
    const CommandResult r = run("exiftool -a -G1 -s -n '" + path + "' 2>&1");
    EXPECT_EQ(r.status, 0) << r.out;
    std::map<std::string, std::string> tags;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t close = line.find(']');
        const size_t name = close == std::string::npos ? close : line.find_first_not_of(' ', close + 1);
        const size_t name_end = name == std::string::npos ? name : line.find(' ', name);
        const size_t colon = name_end == std::string::npos ? name_end : line.find(':', name_end);
        if (line.empty() || line[0] != '[' || colon == std::string::npos) {
            ADD_FAILURE() << "exiftool: " << line;
            continue;
        }
        const size_t value = colon + 2 <= line.size() ? colon + 2 : line.size();
        tags[line.substr(1, close - 1) + ":" + line.substr(name, name_end - name)] = line.substr(value);
    }
    return tags;
}

std::string joined(const std::vector<uint32_t>& v) {
    std::string s;
    for (uint32_t x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
    return s;
}

class TiffOutside : public testing::TestWithParam<uint32_t> {};

TEST_P(TiffOutside, TiffdumpListsEveryEntryAtOurValues) {
    OutsideFile file(GetParam());
    const std::vector<DumpedDirectory> dirs = tiffdump(file.path);
    const auto pages = file.pages();
    ASSERT_EQ(dirs.size(), pages.size());
    uint32_t at = 8;
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "page " << i);
        EXPECT_EQ(dirs[i].offset, at);
        const auto& entries = pages[i]->directory.entries();
        ASSERT_EQ(dirs[i].entries.size(), entries.size());
        for (const RstWriteTIFFIFDEntry& e : entries) {
            const auto found = dirs[i].entries.find(e.tag);
            ASSERT_NE(found, dirs[i].entries.end()) << e.tag;
            EXPECT_EQ(found->second, dump_form(e)) << "tag " << e.tag;
        }
        at = dirs[i].next;
    }
    EXPECT_EQ(at, 0u);
}

TEST_P(TiffOutside, TiffinfoReadsEveryPageWithoutAWarning) {
    OutsideFile file(GetParam());
    const CommandResult warnings = run("tiffinfo '" + file.path + "' 2>&1 >/dev/null");
    EXPECT_EQ(warnings.status, 0);
    EXPECT_EQ(warnings.out, "");
    const CommandResult info = run("tiffinfo '" + file.path + "' 2>/dev/null");
    size_t directories = 0;
    for (size_t p = info.out.find("TIFF Directory at offset"); p != std::string::npos;
         p = info.out.find("TIFF Directory at offset", p + 1))
        ++directories;
    EXPECT_EQ(directories, 3u);
    char global[64];
    std::snprintf(global, sizeof global, "GlobalParametersIFD: 0x%x", file.fax->header.global_parameters_ifd);
    EXPECT_NE(info.out.find(global), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Image Width: 16 Image Length: 4"), std::string::npos);
    EXPECT_NE(info.out.find("Compression Scheme: CCITT Group 4"), std::string::npos);
    EXPECT_NE(info.out.find("Color Map: (present)"), std::string::npos) << info.out;
}

TEST_P(TiffOutside, ExiftoolReadsOurValuesWithoutAWarning) {
    OutsideFile file(GetParam());
    const std::map<std::string, std::string> tags = exiftool(file.path);
    std::map<std::string, std::string> expected = {
        {"File:ExifByteOrder", GetParam() == T::kBigEndian ? "MM" : "II"},
        {"File:PageCount", "3"},
        {"GlobParamIFD:ProfileType", "1"},
        {"GlobParamIFD:FaxProfile", "2"},
        {"GlobParamIFD:CodingMethods", "2"},
        {"GlobParamIFD:VersionYear", "49 57 57 56"},
        {"GlobParamIFD:ModeNumber", "0"},
        {"ICC_Profile:ProfileCopyright", "x"},
        {"ICC-header:ProfileClass", "mntr"},
        {"IFD0:Software", "m714e"},
        {"IFD0:Artist", "abc"},
        {"IFD0:ModifyDate", "2026:12:17 08:00:00"},
        {"IFD0:PageNumber", "0 3"},
        {"IFD0:XPosition", "0.5"},
        {"IFD0:WhitePoint", "0.3127 0.329"},
        {"IFD0:Decode", "0 1"},
        {"IFD0:DefaultImageColor", "0"},
        {"IFD0:BadFaxLines", "0"},
        {"IFD0:CleanFaxData", "0"},
        {"IFD0:ConsecutiveBadFaxLines", "0"},
        {"IFD0:RowsPerStrip", "4"},
        {"IFD1:Make", "Corvane"},
        {"IFD1:Model", "M714e"},
        {"IFD1:Copyright", "(c)"},
        {"IFD1:HostComputer", "host"},
        {"IFD1:DocumentName", "doc"},
        {"IFD1:ImageDescription", "desc"},
        {"IFD1:TargetPrinter", "tp"},
        {"IFD1:Indexed", "1"},
        {"IFD1:ColorMap", "(Binary data 96 bytes, use -b option to extract)"},
        {"IFD2:StripRowCounts", "6"},
        {"IFD2:ImageLayer", "1 0"},
        {"IFD2:YPosition", "3"},
        {"IFD2:PrimaryChromaticities", "0.64 0.33 0.3 0.6 0.15 0.06"},
        {"IFD2:YCbCrCoefficients", "0.299 0.587 0.114"},
    };
    const auto pages = file.pages();
    for (size_t i = 0; i < pages.size(); ++i) {
        const RstTIFFFXHeader& h = pages[i]->header;
        const std::string g = "IFD" + std::to_string(i) + ":";
        expected[g + "ImageWidth"] = std::to_string(h.image_width);
        expected[g + "ImageHeight"] = std::to_string(h.image_length);
        expected[g + "BitsPerSample"] = std::to_string(h.bits_per_sample[0]);
        expected[g + "Compression"] = std::to_string(h.compression());
        expected[g + "PhotometricInterpretation"] = std::to_string(h.photometric_interpretation);
        expected[g + "StripOffsets"] = joined(h.strip_offsets);
        expected[g + "StripByteCounts"] = joined(h.strip_byte_counts);
        expected[g + "XResolution"] = "200";
        expected[g + "YResolution"] = "200";
        expected[g + "ResolutionUnit"] = "2";
        expected[g + "SubfileType"] = "0";
        expected[g + "Orientation"] = "1";
        expected[g + "FillOrder"] = "1";
        expected[g + "SamplesPerPixel"] = "1";
    }
    for (const auto& [name, value] : expected) {
        const auto found = tags.find(name);
        ASSERT_NE(found, tags.end()) << name;
        EXPECT_EQ(found->second, value) << name;
    }
    for (const auto& [name, value] : tags) {
        EXPECT_EQ(name.find("Warning"), std::string::npos) << name << ": " << value;
        EXPECT_EQ(name.find("Error"), std::string::npos) << name << ": " << value;
    }
}

TEST_P(TiffOutside, PilDecodesTheStripsWritten) {
    OutsideFile file(GetParam());
    static const char kProgram[] =
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1])\n"
        "i = 0\n"
        "while True:\n"
        "    try:\n"
        "        im.seek(i)\n"
        "    except EOFError:\n"
        "        break\n"
        "    im.load()\n"
        "    print(im.mode, im.size[0], im.size[1], im.tobytes().hex())\n"
        "    i += 1\n";
    std::string gray;
    for (int i = 0; i < 7 * 6; ++i) gray += "80";
    EXPECT_EQ(run_python(kProgram, file.path),
              "1 16 4 ffffffffffffffff\n"
              "P 5 3 010201020101020102010102010201\n"
              "L 7 6 " + gray + "\n");
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, TiffOutside, testing::Values(T::kLittleEndian, T::kBigEndian),
                         [](const testing::TestParamInfo<uint32_t>& i) {
                             return std::string(i.param == T::kBigEndian ? "MM" : "II");
                         });

}  // namespace

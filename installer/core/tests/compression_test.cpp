// The compressed buffer over the cabinet library in memory: footers, round trips of many sizes,
// the memory pseudo-file's edges and the refusals. Every image is listed by gcab and unpacked by
// cabextract; cabinets made by gcab and zlib streams made by Python's zlib come the other way.
#include <gtest/gtest.h>
#include <libgcab.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>

#include "CabBufferAsFile.h"
#include "CabCompressedBuffer.h"
#include "MicrosoftCabinetLibrary.h"
#include "setupcore_test_helpers.h"
#include "test_command.h"
#include "test_files.h"
#include "test_python.h"

using namespace setupcore_test;
namespace fs = std::filesystem;

namespace {

const unsigned kFooterSize = 13;

fs::path hostRoot() { return fs::path(std::getenv("M714E_HOST_ROOT")); }

ByteBuffer randomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    ByteBuffer b;
    b.reserve(n);
    for (size_t i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>(gen()));
    return b;
}

ByteBuffer textBytes(size_t n) {
    static const char kWords[] = "Duplex LongEdge Tray2 Letter A4 Staple None Collate 600dpi Color Mono ";
    ByteBuffer b;
    b.reserve(n);
    for (size_t i = 0; b.size() < n; ++i) b.push_back(static_cast<unsigned char>(kWords[(i * 7 + i / 13) % (sizeof(kWords) - 1)]));
    return b;
}

ByteBuffer fromString(const std::string& s) { return ByteBuffer(reinterpret_cast<const unsigned char*>(s.data()), DWORD(s.size())); }
std::string toString(const ByteBuffer& b) { return std::string(b.begin(), b.end()); }

void putBigEndian(ByteBuffer& out, DWORD value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

// The footer this library writes.
ByteBuffer com5Footer(unsigned char format, LONG parameter, LONG size) {
    ByteBuffer footer = ByteBuffer::createFromByteValue(format);
    putBigEndian(footer, DWORD(parameter));
    putBigEndian(footer, DWORD(size));
    footer.append(bytes({'C', 'O', 'M', '5'}));
    return footer;
}

struct Sample {
    const char* name;
    ByteBuffer input;
};

std::vector<Sample> samples() {
    return {
        {"1", randomBytes(1, 1)},          {"32768", randomBytes(32768, 2)},   {"32769", randomBytes(32769, 3)},
        {"65537", randomBytes(65537, 4)},  {"3MB-random", randomBytes(3 << 20, 5)}, {"5MB-text", textBytes(5 << 20)},
    };
}

// Names the cabinet module for the length of a scope.
class LibraryNamed {
public:
    explicit LibraryNamed(const WCHAR* name) : m_saved(MicrosoftCabinetLibrary::m_spszLibraryName) {
        MicrosoftCabinetLibrary::m_spszLibraryName = name;
    }
    ~LibraryNamed() { MicrosoftCabinetLibrary::m_spszLibraryName = m_saved; }

private:
    const WCHAR* m_saved;
};

// Every file under the host root, to see that an operation wrote none.
std::set<std::string> filesUnderHostRoot() {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(hostRoot()))
        if (entry.is_regular_file()) files.insert(entry.path().string());
    return files;
}

TEST(CabCompressedBuffer, EmptyDataIsAFooterAlone) {
    CabCompressedBuffer stored;
    EXPECT_EQ(stored.GetCompressedBufferState(), com5Footer(2, -1, 0));
    stored.Store(ByteBuffer());
    EXPECT_EQ(stored.GetCompressedBufferState(), com5Footer(2, -1, 0));
    EXPECT_EQ(stored.GetCompressedBufferStateSize(), kFooterSize);
    // Neither rebuilding nor restoring calls the cabinet library.
    const LibraryNamed missing(WTEXT("no-such-cabinet.dll"));
    const auto rebuilt = CabCompressedBuffer::CreateWithBufferState(stored.GetCompressedBufferState());
    ByteBuffer out = bytes({1, 2, 3});
    rebuilt->GetOriginalData(out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(rebuilt->GetOriginalDataSize(), 0);
}

TEST(CabCompressedBuffer, RoundTripsOfManySizes) {
    for (const Sample& s : samples()) {
        SCOPED_TRACE(s.name);
        CabCompressedBuffer stored;
        stored.Store(s.input);
        const ByteBuffer state = stored.GetCompressedBufferState();
        ASSERT_GT(state.size(), kFooterSize);
        EXPECT_EQ(ByteBuffer(state.end() - kFooterSize, state.end()), com5Footer(2, -1, LONG(s.input.size())));
        const auto rebuilt = CabCompressedBuffer::CreateWithBufferState(state);
        EXPECT_EQ(rebuilt->GetCompressedBufferState(), state);
        ByteBuffer out;
        rebuilt->GetOriginalData(out);
        EXPECT_TRUE(out == s.input);
        const auto copy = rebuilt->Clone();
        EXPECT_EQ(copy->GetCompressedBufferState(), state);
    }
    const auto withParameter = CabCompressedBuffer::CreateWithUncompressedData(textBytes(10), 77);
    const ByteBuffer state = withParameter->GetCompressedBufferState();
    EXPECT_EQ(ByteBuffer(state.end() - kFooterSize, state.end()), com5Footer(2, 77, 10));
}

// gcab lists each image as one MSZIP entry "//Uncompressed-Data//" of the input's size, and
// cabextract, run once over all of them, gives the inputs back in order.
TEST(CabCompressedBuffer, ImagesAreReadByGcabAndCabextract) {
    const fs::path folder = hostRoot() / "images";
    fs::create_directories(folder);
    std::string expected, cabinets;
    const std::vector<Sample> all = samples();
    for (size_t i = 0; i < all.size(); ++i) {
        ByteBuffer image;
        CabCompressedBuffer::CompressBuffer(all[i].input.data(), all[i].input.size(), image, -1);
        // As the cabinet format places them: the set ID, no reserved areas or other cabinets
        // (flags 0), one folder, and the folder's compression type, 1 for MSZIP.
        ASSERT_GT(image.size(), 44u);
        EXPECT_EQ(image[32] | image[33] << 8, 12345) << all[i].name;
        EXPECT_EQ(image[30] | image[31] << 8, 0) << all[i].name;
        EXPECT_EQ(image[26] | image[27] << 8, 1) << all[i].name;
        EXPECT_EQ(image[42] | image[43] << 8, 1) << all[i].name;
        const fs::path cab = folder / (std::to_string(i) + ".cab");
        m714e::test::put(cab, toString(image));
        cabinets += " " + cab.string();
        expected += toString(all[i].input);
    }
    const fs::path listing = folder / "listing.txt";
    const m714e::test::Outcome listed = m714e::test::runCommand(
        "for f in" + cabinets + "; do gcab -l \"$f\" || echo FAILED; done > " + listing.string());
    ASSERT_EQ(listed.status, 0) << listed.err;
    std::istringstream lines(m714e::test::slurp(listing));
    std::string line;
    for (const Sample& s : all) {
        ASSERT_TRUE(std::getline(lines, line)) << s.name;
        std::istringstream fields(line);
        std::string name, size;
        fields >> name >> size;
        EXPECT_EQ(name, "//Uncompressed-Data//") << line;
        EXPECT_EQ(size, std::to_string(s.input.size())) << line;
    }
    EXPECT_FALSE(std::getline(lines, line)) << "one entry a cabinet: " << line;

    const fs::path unpacked = folder / "unpacked.bin";
    const m714e::test::Outcome extracted =
        m714e::test::runCommand("cabextract -q -p" + cabinets + " > " + unpacked.string());
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    EXPECT_TRUE(m714e::test::slurp(unpacked) == expected);
}

TEST(CabBufferAsFile, ReadsWritesAndSeeksWithinItsBounds) {
    unsigned char fixed[4] = {1, 2, 3, 4};
    CabBufferAsFile file("fixed", fixed, 4, 3);
    int err = 0;
    const INT_PTR h = file.OpenCabFile(0, 0, err);
    ASSERT_NE(h, -1);
    unsigned char got[8] = {};
    EXPECT_EQ(file.SeekCabFile(h, 2, 0, err), 2);
    EXPECT_EQ(file.ReadCabFile(h, got, 8, err), 1u);
    EXPECT_EQ(got[0], 3);
    EXPECT_EQ(file.ReadCabFile(h, got, 8, err), 0u);
    EXPECT_EQ(file.SeekCabFile(h, 10, 2, err), 14) << "beyond the extent is allowed";
    EXPECT_EQ(file.ReadCabFile(h, got, 8, err), 0u);
    EXPECT_EQ(file.SeekCabFile(h, 3, 0, err), 3);
    EXPECT_EQ(file.WriteCabFile(h, got, 2, err), UINT(-1)) << "a fixed file does not grow";
    EXPECT_EQ(file.WriteCabFile(h, "\x09", 1, err), 1u);
    EXPECT_EQ(file.GetDataLength(), 4);

    err = 0;
    EXPECT_EQ(file.SeekCabFile(h, -5, 0, err), -1);
    EXPECT_EQ(err, 9);
    EXPECT_NE(narrow(file.GetErrorDetails()).find("illegal seek position results!"), std::string::npos);
    err = 0;
    EXPECT_EQ(file.SeekCabFile(h, 0, 3, err), -1);
    EXPECT_EQ(err, 9);
    EXPECT_EQ(thrownCode([&] { (void)file.ReadCabFile(h + 1000, got, 1, err); }), "035:000");
    EXPECT_EQ(file.CloseCabFile(h, err), 0);
    EXPECT_FALSE(file.IsOpen());

    ByteBuffer grown = bytes({7});
    CabBufferAsFile growable(CXString(WTEXT("grown")), grown);
    const INT_PTR g = growable.OpenCabFile(0, 0, err);
    EXPECT_NE(g, h);
    EXPECT_EQ(growable.SeekCabFile(g, 0, 2, err), 1);
    EXPECT_EQ(growable.WriteCabFile(g, "\x08\x09", 2, err), 2u);
    EXPECT_EQ(grown, bytes({7, 8, 9}));
    EXPECT_EQ(growable.GetExtent(), 3);

    CabBufferAsFile none("none", nullptr, 0, 0);
    err = 0;
    EXPECT_EQ(none.OpenCabFile(0, 0, err), -1);
    EXPECT_EQ(err, 2);
}

TEST(CabCompressedBuffer, NonCabinetIsRefusedWithoutWritingAFile) {
    const std::set<std::string> before = filesUnderHostRoot();
    ByteBuffer out;
    try {
        CabCompressedBuffer::UncompressBuffer(textBytes(500), out);
        ADD_FAILURE() << "no exception";
    } catch (const ExceptionCompression& e) {
        EXPECT_EQ(narrow(e.GetExceptionTypeByNumericCode()), "034:000");
        EXPECT_EQ(narrow(e.GetExceptionLocationFunctionName()), "CabDecompressionContext::ValidateCabinet");
    }
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(filesUnderHostRoot(), before);
}

TEST(CabCompressedBuffer, MissingModuleFailsBothOperations) {
    const LibraryNamed missing(WTEXT("no-such-cabinet.dll"));
    ByteBuffer out;
    const ByteBuffer input = textBytes(100);
    EXPECT_EQ(thrownCode([&] { CabCompressedBuffer::CompressBuffer(input.data(), input.size(), out, -1); }), "036:000");
    EXPECT_EQ(thrownCode([&] { CabCompressedBuffer::UncompressBuffer(input, out); }), "036:000");
    EXPECT_EQ(thrownCode([&] { CabCompressedBuffer().Store(input); }), "036:000");
}

// A cabinet libgcab made, read as bytes.
ByteBuffer gcabImage(const char* entryName, const ByteBuffer& content, bool restoreSlashes) {
    GCabCabinet* cabinet = gcab_cabinet_new();
    GCabFolder* folder = gcab_folder_new(GCAB_COMPRESSION_MSZIP);
    GBytes* data = g_bytes_new(content.data(), content.size());
    GCabFile* file = gcab_file_new_with_bytes(entryName, data);
    GError* error = nullptr;
    EXPECT_TRUE(gcab_folder_add_file(folder, file, FALSE, nullptr, &error));
    EXPECT_TRUE(gcab_cabinet_add_folder(cabinet, folder, &error));
    GOutputStream* out = g_memory_output_stream_new_resizable();
    EXPECT_TRUE(gcab_cabinet_write_simple(cabinet, out, nullptr, nullptr, nullptr, &error));
    EXPECT_TRUE(g_output_stream_close(out, nullptr, &error));
    const auto* p = static_cast<const unsigned char*>(g_memory_output_stream_get_data(G_MEMORY_OUTPUT_STREAM(out)));
    ByteBuffer image(p, DWORD(g_memory_output_stream_get_data_size(G_MEMORY_OUTPUT_STREAM(out))));
    g_object_unref(out);
    g_object_unref(file);
    g_bytes_unref(data);
    g_object_unref(folder);
    g_object_unref(cabinet);
    if (restoreSlashes) {
        // libgcab stores a name's '/' as '\'; the entry is given the name it was asked for, one
        // character for one, as the cabinet module does with its own images.
        const size_t at = image[16] | image[17] << 8;
        for (size_t i = at + 16; image[i]; ++i)
            if (image[i] == '\\') image[i] = '/';
    }
    return image;
}

TEST(CabCompressedBuffer, CabinetsMadeByGcab) {
    const fs::path folder = hostRoot() / "gcab";
    const std::string content = toString(textBytes(40000));
    m714e::test::put(folder / "settings.bin", content);
    const m714e::test::Outcome made =
        m714e::test::runCommand("cd " + folder.string() + " && gcab -c -z made.cab settings.bin");
    ASSERT_EQ(made.status, 0) << made.err;
    const std::set<std::string> before = filesUnderHostRoot();
    ByteBuffer out;
    CabCompressedBuffer::UncompressBuffer(fromString(m714e::test::slurp(folder / "made.cab")), out);
    EXPECT_TRUE(out.empty()) << "an entry of another name is skipped";
    EXPECT_EQ(filesUnderHostRoot(), before);

    const ByteBuffer ours = gcabImage("//Uncompressed-Data//", fromString(content), true);
    CabCompressedBuffer::UncompressBuffer(ours, out);
    EXPECT_TRUE(toString(out) == content);
    const auto restored = CabCompressedBuffer::CreateWithCompressedData(ours);
    ByteBuffer again;
    restored->GetOriginalData(again);
    EXPECT_TRUE(toString(again) == content);
}

// Python's zlib stream of n bytes, in the file `name` of the host root, and the bytes it holds.
std::pair<ByteBuffer, ByteBuffer> pythonZlib(size_t n, const std::string& name) {
    const fs::path script = hostRoot() / "zlib_stream.py";
    m714e::test::put(script,
                     "import sys, zlib\n"
                     "n = int(sys.argv[1])\n"
                     "data = bytes((i * 31 + i // 7) % 251 for i in range(n))\n"
                     "open(sys.argv[2] + '.bin', 'wb').write(data)\n"
                     "open(sys.argv[2] + '.z', 'wb').write(zlib.compress(data))\n");
    const fs::path base = hostRoot() / name;
    EXPECT_EQ(m714e::test::shell("/usr/bin/python3 " + script.string() + " " + std::to_string(n) + " " + base.string()), 0);
    return {fromString(m714e::test::slurp(base.string() + ".z")), fromString(m714e::test::slurp(base.string() + ".bin"))};
}

ByteBuffer com4State(const ByteBuffer& data, LONG size) {
    ByteBuffer state = data;
    putBigEndian(state, DWORD(-1));
    putBigEndian(state, DWORD(size));
    state.append(bytes({'C', 'O', 'M', '4'}));
    return state;
}

TEST(CabCompressedBuffer, OlderZlibStatesConvert) {
    const auto [zlib, original] = pythonZlib(32767, "z32767");
    const auto converted = CabCompressedBuffer::CreateWithBufferState(com4State(zlib, 32767));
    const ByteBuffer state = converted->GetCompressedBufferState();
    EXPECT_EQ(ByteBuffer(state.end() - kFooterSize, state.end()), com5Footer(2, -1, 32767));
    ByteBuffer out;
    converted->GetOriginalData(out);
    EXPECT_TRUE(out == original);

    // The oldest footer: the uncompressed size before "COMP", read as zlib data.
    const auto [smallZlib, small] = pythonZlib(100, "z100");
    ByteBuffer comp = smallZlib;
    putBigEndian(comp, 100);
    comp.append(bytes({'C', 'O', 'M', 'P'}));
    const auto fromComp = CabCompressedBuffer::CreateWithBufferState(comp);
    fromComp->GetOriginalData(out);
    EXPECT_TRUE(out == small);
}

TEST(CabCompressedBuffer, RefusesBadFootersAndFormats) {
    struct Case {
        const char* name;
        ByteBuffer state;
        const char* thrown;
    };
    ByteBuffer format3 = bytes({1, 2, 3});
    format3.append(com5Footer(3, -1, 3));
    const auto [zlib, original] = pythonZlib(32768, "z32768");
    const Case cases[] = {
        {"7 bytes", bytes({'x', 0, 0, 0, 'C', 'O', 'M'}), "033:000"},
        {"no signature", bytes({0, 0, 0, 0, 0, 0, 0, 0, 'C', 'O', 'M', '6'}), "033:000"},
        {"COM5 on 12 bytes", bytes({0, 0, 0, 0, 0, 0, 0, 0, 'C', 'O', 'M', '5'}), "033:000"},
        {"COM4 on 11 bytes", bytes({0, 0, 0, 0, 0, 0, 0, 'C', 'O', 'M', '4'}), "033:000"},
        {"format 3", format3, "032:000"},
        {"zlib of 32768 bytes", com4State(zlib, 32768), "032:000"},
        {"zlib that is not", com4State(bytes({0x78, 0x9C, 0xFF, 0xFF}), 10), "032:000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(thrownCode([&] { (void)CabCompressedBuffer::CreateWithBufferState(c.state); }), c.thrown) << c.name;

    // 32768 bytes are refused before any conversion is tried: the refusal names the method
    // itself, not the failed attempt.
    try {
        (void)CabCompressedBuffer::CreateWithBufferState(com4State(zlib, 32768));
    } catch (const ExceptionIncompatibleCompressionFormat& e) {
        EXPECT_EQ(narrow(e.GetExceptionLocationFunctionName()), "CabCompressedBuffer::ConvertCompressedDataToNativeFormat");
    }
}

TEST(CabCompressedBuffer, RecordedSizeIsCheckedBeforeAllocating) {
    CabCompressedBuffer stored;
    stored.Store(textBytes(1000));
    struct Case {
        LONG claimed;
        const char* thrown;
    };
    const Case cases[] = {{0x7FFFFFFF, "033:000"}, {-1, "033:000"}, {1001, "033:000"}, {1000, ""}};
    for (const Case& c : cases) {
        ByteBuffer state = stored.GetCompressedBufferState();
        state.resize(state.size() - kFooterSize);
        state.append(com5Footer(2, -1, c.claimed));
        const auto rebuilt = CabCompressedBuffer::CreateWithBufferState(state);
        ByteBuffer out;
        EXPECT_EQ(thrownCode([&] { rebuilt->GetOriginalData(out); }), c.thrown) << c.claimed;
        EXPECT_LE(out.size(), 1000u);
    }
}

}  // namespace

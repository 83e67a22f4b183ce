// The header probe entries: each over files of its own format (ImageMagick), of another
// format, damaged ones and a closed storage; what comes back and what is reported.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ByteArrayInputStorage.h"
#include "RstHeaderProbe.h"
#include "RstReadSunras.h"
#include "RstStatus.h"
#include "message_capture.h"
#include "tool_fixtures.h"

namespace {

using Entry = std::function<RstPrivateHeader*(InputStorage*)>;

struct EntryCase {
    const char* name;
    Entry entry;
    const char* text;
    std::string own_format;  // an ImageMagick output format
    std::string damaged;     // python3 patch of the own file (d, a bytearray)
    int damaged_status;
    bool checks_storage;
};

const EntryCase kEntries[] = {
    {"Bmp", [](InputStorage* s) -> RstPrivateHeader* { return RstReadBMP::private_header(s); }, "RstReadBMP", "BMP3",
     "d[28]=32", RST_ERROR_BIT_DEPTH, true},
    {"Png", [](InputStorage* s) -> RstPrivateHeader* { return RstReadPNG::private_header(s); }, "RstReadPNG", "PNG",
     "del d[30:]", RST_ERROR_IO, true},
    {"Gif", [](InputStorage* s) -> RstPrivateHeader* { return RstReadGIF23::private_header(s); },
     "RstReadGIF23::private_header()", "GIF", "i=13+3*(2<<(d[10]&7)); d[i:i]=b'\\x07'", RST_ERROR_UNSUITABLE, true},
    {"Sunras", [](InputStorage* s) -> RstPrivateHeader* { return RstReadSunras::private_header(s); },
     "RstReadSunras::private_header()", "SUN", "d[15]=16", RST_ERROR_BIT_DEPTH, false},
};

FileBytes tool_file(const std::string& format, const std::string& patch = "") {
    std::string command = "/usr/bin/convert -size 11x6 gradient:red-blue -colors 20 " + format + ":\"$OUT\"";
    if (!patch.empty()) command += python_patch(patch);
    return make_fixture("entry.img", command);
}

class ProbeEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ProbeEntry, OwnOtherDamagedAndClosed) {
    const EntryCase& c = GetParam();
    MessageCapture debug;
    const FileBytes own = tool_file(c.own_format);
    ASSERT_FALSE(own.empty());
    {
        ByteArrayInputStorage storage(own.data(), static_cast<int>(own.size()));
        RstPrivateHeader* header = c.entry(&storage);
        EXPECT_NE(header, nullptr);
        RstPrivateHeader::dispose(header);
    }
    const FileBytes jpeg = tool_file("JPEG");
    {
        ByteArrayInputStorage storage(jpeg.data(), static_cast<int>(jpeg.size()));
        RstPrivateHeader* header = reinterpret_cast<RstPrivateHeader*>(1);
        EXPECT_EQ(thrown_status([&] { header = c.entry(&storage); }), 1);
        EXPECT_EQ(header, nullptr);
        EXPECT_TRUE(debug.lines().empty()) << "another format is answered silently";
    }
    const FileBytes damaged = tool_file(c.own_format, c.damaged);
    {
        ByteArrayInputStorage storage(damaged.data(), static_cast<int>(damaged.size()));
        EXPECT_EQ(thrown_status([&] { RstPrivateHeader::dispose(c.entry(&storage)); }), c.damaged_status);
        ASSERT_FALSE(debug.lines().empty());
        // The entry's name, and the reason where the header gives one.
        EXPECT_EQ(debug.lines().back().rfind(c.text, 0), 0u) << debug.lines().back();
    }
    {
        ByteArrayInputStorage storage(own.data(), static_cast<int>(own.size()));
        storage.close();
        RstPrivateHeader* header = nullptr;
        EXPECT_EQ(thrown_status([&] { header = c.entry(&storage); }), c.checks_storage ? RST_ERROR_ARGUMENT : 1);
        EXPECT_EQ(header, nullptr);
        EXPECT_EQ(thrown_status([&] { header = c.entry(nullptr); }), c.checks_storage ? RST_ERROR_ARGUMENT : 1)
            << "no storage";
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, ProbeEntry, ::testing::ValuesIn(kEntries),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The PCL XL data encoding, byte by byte.
#include <gtest/gtest.h>

#include <functional>

#include "render_fixture.h"
#include "xl_encode.h"

using rendertest::hex;

namespace {

struct EncodeCase {
    const char* name;
    std::function<int(DrvPdev*)> write;
    const char* bytes;
};

const BYTE kThree[3] = {1, 2, 3};
BYTE k300[300];
const WORD kWords[2] = {0x0102, 0xFFFF};
const SHORT kShorts[2] = {-2, 300};

const EncodeCase kCases[] = {
    {"AttrId255", [](DrvPdev* p) { return Xl_PutAttrId(p, 255); }, "F8 FF"},
    {"AttrId256", [](DrvPdev* p) { return Xl_PutAttrId(p, 256); }, "F9 00 01"},
    {"DataLength255", [](DrvPdev* p) { return Xl_PutDataLength(p, 255); }, "FB FF"},
    {"DataLength256", [](DrvPdev* p) { return Xl_PutDataLength(p, 256); }, "FA 00 01 00 00"},
    {"EmbeddedData", [](DrvPdev* p) { return Xl_PutEmbeddedData(p, 3, kThree); }, "FB 03 01 02 03"},
    {"UByte", [](DrvPdev* p) { return Xl_ValueUByte(p, 0x7F); }, "C0 7F"},
    {"UInt16", [](DrvPdev* p) { return Xl_ValueUInt16(p, 0x1234); }, "C1 34 12"},
    {"UInt32", [](DrvPdev* p) { return Xl_ValueUInt32(p, 0x12345678); }, "C2 78 56 34 12"},
    {"SInt16", [](DrvPdev* p) { return Xl_ValueSInt16(p, -2); }, "C3 FE FF"},
    {"Real32One", [](DrvPdev* p) { return Xl_ValueReal32(p, 1.0f); }, "C5 00 00 80 3F"},
    {"UByteXY", [](DrvPdev* p) { return Xl_ValueUByteXY(p, 1, 2); }, "D0 01 02"},
    {"UInt16XY", [](DrvPdev* p) { return Xl_ValueUInt16XY(p, 600, 600); }, "D1 58 02 58 02"},
    {"SInt16XY", [](DrvPdev* p) { return Xl_ValueSInt16XY(p, -1, 1); }, "D3 FF FF 01 00"},
    {"Real32XY", [](DrvPdev* p) { return Xl_ValueReal32XY(p, 0.5f, -2.0f); }, "D5 00 00 00 3F 00 00 00 C0"},
    {"UByteBox", [](DrvPdev* p) { return Xl_ValueUByteBox(p, 1, 2, 3, 4); }, "E0 01 02 03 04"},
    {"SInt16Box", [](DrvPdev* p) { return Xl_ValueSInt16Box(p, -1, 0, 256, 1); }, "E3 FF FF 00 00 00 01 01 00"},
    {"AutoXYSmall", [](DrvPdev* p) { return Xl_ValueXY(p, 10, 255); }, "D0 0A FF"},
    {"AutoXYWide", [](DrvPdev* p) { return Xl_ValueXY(p, 10, 256); }, "D3 0A 00 00 01"},
    {"AutoXYNegative", [](DrvPdev* p) { return Xl_ValueXY(p, -1, 0); }, "D3 FF FF 00 00"},
    {"AutoBoxSmall", [](DrvPdev* p) { return Xl_ValueBox(p, 0, 0, 255, 255); }, "E0 00 00 FF FF"},
    {"AutoBoxNegative", [](DrvPdev* p) { return Xl_ValueBox(p, -5, 0, 5, 5); }, "E3 FB FF 00 00 05 00 05 00"},
    {"UByteArray3", [](DrvPdev* p) { return Xl_ArrayUByte(p, 3, kThree); }, "C8 C0 03 01 02 03"},
    {"UByteArrayLong3", [](DrvPdev* p) { return Xl_ArrayUByteLong(p, 3, kThree); }, "C8 C1 03 00 01 02 03"},
    {"UInt16Array", [](DrvPdev* p) { return Xl_ArrayUInt16(p, 2, kWords); }, "C9 C0 02 02 01 FF FF"},
    {"SInt16Array", [](DrvPdev* p) { return Xl_ArraySInt16(p, 2, kShorts); }, "CB C0 02 FE FF 2C 01"},
    {"ArrayHeader256", [](DrvPdev* p) { return Xl_ArrayHeaderUInt16(p, 256); }, "C9 C1 00 01"},
    {"Operator", [](DrvPdev* p) { return Xl_PutOperator(p, 0x41); }, "41"},
};

class Encoding : public rendertest::PdevTest, public ::testing::WithParamInterface<EncodeCase> {};

}  // namespace

TEST_P(Encoding, WritesTheExactBytes) {
    const EncodeCase& c = GetParam();
    ASSERT_EQ(c.write(&pdev), 0);
    EXPECT_EQ(hex(take()), c.bytes);
    // The same writer into a closed writer fails.
    pdev.spoolWriter->mode = kSpoolClosed;
    EXPECT_EQ(c.write(&pdev), -1);
    pdev.spoolWriter->mode = kSpoolPrinter;
    // With discard set every writer succeeds and nothing leaves.
    pdev.spoolWriter->discard = 1;
    EXPECT_EQ(c.write(&pdev), 0);
    EXPECT_EQ(SpoolWriter_Flush(pdev.spoolWriter), 0);
    EXPECT_TRUE(sink.bytes.empty());
}

INSTANTIATE_TEST_SUITE_P(Values, Encoding, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class EncodingArrays : public rendertest::PdevTest {};

TEST_F(EncodingArrays, CountsFrom256OnAreUInt16Values) {
    for (int i = 0; i < 300; ++i) k300[i] = static_cast<BYTE>(i);
    ASSERT_EQ(Xl_ArrayUByte(&pdev, 300, k300), 0);
    auto bytes = take();
    ASSERT_EQ(bytes.size(), 304u);
    EXPECT_EQ(hex({bytes.begin(), bytes.begin() + 5}), "C8 C1 2C 01 00");
    EXPECT_EQ(bytes.back(), 299 & 0xFF);
}

TEST_F(EncodingArrays, AFailedWriteStopsTheValue) {
    // The tag fits the buffer; the payload write that overflows it fails at the printer.
    sink.failCall = 0;
    std::vector<BYTE> filler(kSpoolBufferSize - 1, 0);
    ASSERT_EQ(Xl_PutBytes(&pdev, static_cast<DWORD>(filler.size()), filler.data()), 0);
    EXPECT_EQ(Xl_ValueUInt32(&pdev, 1), -1);
}

// Name spaces and the persistent attribute store: the header, the name-space state, the
// taken-as-stored flag and the failures it does and does not let through.
#include <gtest/gtest.h>

#include "CabCompressedBuffer.h"
#include "PersistentAttributes.h"
#include "setupcore_test_helpers.h"

using namespace setupcore_test;

namespace {

AttributeBytesRawList listOf(LONG feature, LONG value) {
    AttributeBytesRawList list;
    list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(feature), AttributeBytesIntegerValue(value)));
    return list;
}

ByteBuffer header(DWORD size, DWORD version, std::initializer_list<WORD> words) {
    ByteBuffer h = ByteBuffer::createFromLongValue(LONG(size));
    h.append(ByteBuffer::createFromLongValue(LONG(version)));
    for (WORD w : words) h.append(ByteBuffer::createFromWordValue(w));
    return h;
}

ByteBuffer compressed(const ByteBuffer& data) {
    CabCompressedBuffer buffer;
    buffer.Store(data);
    return buffer.GetCompressedBufferState();
}

TEST(AttributeBytesNameSpaces, OrderedByNumberOnePerNumber) {
    AttributeBytesNameSpaces spaces;
    spaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(3), listOf(30, 3));
    spaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(1), listOf(10, 1));
    EXPECT_TRUE(spaces.GetNameSpaceByIndex(0) == listOf(10, 1));
    EXPECT_TRUE(spaces.GetNameSpaceByIndex(1) == listOf(30, 3));
    EXPECT_EQ(thrownCode([&] { (void)spaces.GetNameSpaceByIndex(2); }), "002:000");
    EXPECT_EQ(thrownCode([&] { (void)spaces.GetNameSpaceAttributes(AttributeBytesNameSpacesId(2)); }), "019:000");

    spaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(2), listOf(20, 1));
    spaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(2), listOf(20, 2));
    EXPECT_EQ(spaces.GetNumberOfNameSpaces(), 3u);
    EXPECT_TRUE(spaces.GetNameSpaceAttributes(AttributeBytesNameSpacesId(2)) == listOf(20, 2));
    spaces.DeleteNameSpaceAttributes(AttributeBytesNameSpacesId(2));
    EXPECT_FALSE(spaces.Exists(AttributeBytesNameSpacesId(2)));
}

TEST(AttributeBytesNameSpaces, StateCarriesTheCurrentVersion) {
    AttributeBytesNameSpaces spaces;
    spaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(1), listOf(257, 5));
    const ByteBuffer state = spaces.GetAttributeBytesNameSpacesState();
    EXPECT_EQ(ByteBuffer(state.begin(), state.begin() + 12),
              bytes({0x41, 0x42, 0x4E, 0x53, 0xA9, 0x13, 0, 0, 0, 0, 0, 0}));
    DriverVersion version;
    const AttributeBytesNameSpaces read(state, &version);
    EXPECT_TRUE(version == gkoCurrentBuildDriverVersion);
    EXPECT_TRUE(read.GetNameSpaceAttributes(AttributeBytesNameSpacesId(1)) == listOf(257, 5));

    struct Case {
        ByteBuffer state;
        const char* thrown;
    };
    const Case cases[] = {
        {bytes({0x41, 0x42, 0x4E}), "003:000"},
        {bytes({0x41, 0x42, 0x49, 0x4C, 0, 0, 0, 0, 0, 0, 0, 0}), "037:000"},
        {bytes({0x41, 0x42, 0x4E, 0x53, 1, 0, 0, 0, 0, 0, 0}), "003:000"},
        {bytes({0x41, 0x42, 0x4E, 0x53, 1, 0, 0, 0, 0, 0, 0, 0, 0x41, 0x42, 0x52, 0x4C}), "037:000"},
    };
    for (const Case& c : cases) EXPECT_EQ(thrownCode([&] { AttributeBytesNameSpaces s(c.state, nullptr); }), c.thrown);
}

TEST(PersistentAttributes, DefaultStoreHeaderAndEmptySet) {
    const PersistentAttributes store;
    const ByteBuffer state = store.GetPersistentAttributesState();
    ASSERT_GT(state.size(), 16u);
    EXPECT_EQ(ByteBuffer(state.begin(), state.begin() + 16),
              bytes({0x10, 0, 0, 0, 0x01, 0x00, 0x07, 0x20, 0xA9, 0x13, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(store.GetAttributeBytesNameSpaces().IsEmpty());
    EXPECT_EQ(store.GetPersistentAttributesStateSize(), state.size());
    EXPECT_TRUE(store.GetAttributeBytesListForNameSpace(PersistentAttributes::skoDataModelDocPropNameSpace).IsEmpty());
}

TEST(PersistentAttributes, HeaderChecksWhateverTheFlag) {
    const ByteBuffer good = PersistentAttributes().GetPersistentAttributesState();
    ByteBuffer otherVersion = good;
    otherVersion[4] = 0x02;
    ByteBuffer otherSize = good;
    otherSize[0] = 0x11;
    struct Case {
        const char* name;
        ByteBuffer state;
    };
    const Case cases[] = {
        {"15 bytes", ByteBuffer(good.begin(), good.begin() + 15)},
        {"version 0x20070002", otherVersion},
        {"size 17", otherSize},
    };
    for (const Case& c : cases)
        for (bool taken : {false, true})
            EXPECT_EQ(thrownCode([&] { PersistentAttributes p(c.state, taken, nullptr); }), "031:000")
                << c.name << " taken as stored " << taken;
}

TEST(PersistentAttributes, TakenAsStoredKeepsUndecodableData) {
    ByteBuffer state = header(16, 0x20070001, {7, 8, 9, 10});
    state.append(bytes({'n', 'o', 't', ' ', 'c', 'o', 'm', 'p', 'r', 'e', 's', 's', 'e', 'd'}));
    DriverVersion version;
    const PersistentAttributes kept(state, true, &version);
    EXPECT_EQ(kept.GetPersistentAttributesState(), state);
    EXPECT_TRUE(version == DriverVersion(7, 8, 9, 10));
    EXPECT_EQ(thrownCode([&] { PersistentAttributes p(state, false, nullptr); }), "033:000");

    // Without rethrow the compression errors give false and leave state and version alone.
    PersistentAttributes store;
    const ByteBuffer before = store.GetPersistentAttributesState();
    DriverVersion out(1, 1, 1, 1);
    EXPECT_FALSE(store.ImportPersistentAttributesState(state, out, false, false));
    EXPECT_EQ(store.GetPersistentAttributesState(), before);
    EXPECT_TRUE(out == DriverVersion(7, 8, 9, 10)) << "written before the data is checked";

    // Attribute-bytes errors reach the caller whatever the flag.
    ByteBuffer badInner = header(16, 0x20070001, {0, 0, 0, 0});
    badInner.append(compressed(bytes({'A', 'B', 'N', 'X', 0, 0, 0, 0, 0, 0, 0, 0})));
    EXPECT_EQ(thrownCode([&] { (void)store.ImportPersistentAttributesState(badInner, out, false, false); }), "037:000");
}

TEST(PersistentAttributes, DuplicateNameSpacesAreRefused) {
    AttributeBytesRawList raw;
    raw.AddAttributeBytes(AttributeBytes(AttributeBytesNameSpacesId(1), AttributeBytesListValue(0, listOf(1, 1))));
    raw.AddAttributeBytes(AttributeBytes(AttributeBytesNameSpacesId(1), AttributeBytesListValue(0, listOf(1, 2))));
    ByteBuffer inner = bytes({'A', 'B', 'N', 'S', 0, 0, 0, 0, 0, 0, 0, 0, 'A', 'B', 'I', 'L'});
    inner.append(raw.GetAttributeBytesRawListState());
    ByteBuffer state = header(16, 0x20070001, {0, 0, 0, 0});
    state.append(compressed(inner));
    EXPECT_EQ(thrownCode([&] { PersistentAttributes p(state, false, nullptr); }), "028:000");
}

TEST(PersistentAttributes, SettingNameSpacesKeepsTheHeader) {
    ByteBuffer state = header(16, 0x20070001, {1, 2, 3, 4});
    state.append(compressed(AttributeBytesNameSpaces().GetAttributeBytesNameSpacesState()));
    DriverVersion version;
    PersistentAttributes store(state, false, &version);
    EXPECT_TRUE(version == DriverVersion(1, 2, 3, 4));

    AttributeBytesNameSpaces spaces = store.GetAttributeBytesNameSpaces();
    spaces.SetNameSpaceAttributes(PersistentAttributes::skoDataModelDocPropNameSpace, listOf(257, 42));
    store.SetAttributeBytesNameSpaces(spaces);
    const ByteBuffer written = store.GetPersistentAttributesState();
    EXPECT_EQ(ByteBuffer(written.begin(), written.begin() + 16), header(16, 0x20070001, {1, 2, 3, 4}));

    const auto buffer = CabCompressedBuffer::CreateWithBufferState(ByteBuffer(written.begin() + 16, written.end()));
    ByteBuffer inner;
    buffer->GetOriginalData(inner);
    DriverVersion innerVersion;
    const AttributeBytesNameSpaces read(inner, &innerVersion);
    EXPECT_TRUE(innerVersion == gkoCurrentBuildDriverVersion);
    EXPECT_TRUE(store.GetAttributeBytesListForNameSpace(PersistentAttributes::skoDataModelDocPropNameSpace) == listOf(257, 42));
    EXPECT_TRUE(store.GetAttributeBytesListForNameSpace(PersistentAttributes::skoMsDeviceCapabilitiesNameSpace).IsEmpty());

    const PersistentAttributes fromSet(spaces);
    EXPECT_TRUE(PersistentAttributes(fromSet.GetPersistentAttributesState(), false, nullptr)
                    .GetAttributeBytesListForNameSpace(PersistentAttributes::skoDataModelDocPropNameSpace) == listOf(257, 42));
    PersistentAttributes::DumpStateData(written, true);
}

}  // namespace

// The attribute-bytes encoding: identifiers and values decoded from byte strings, encoded back
// and compared; their order and equality; attributes and the raw list walked over its bytes.
#include <gtest/gtest.h>

#include "AttributeBytes.h"
#include "AttributeBytesRawList.h"
#include "setupcore_test_helpers.h"

using namespace setupcore_test;

namespace {

std::unique_ptr<AttributeBytesId> decodeId(const ByteBuffer& b, DWORD* left = nullptr) {
    const unsigned char* p = b.data();
    DWORD n = b.getDword();
    std::unique_ptr<AttributeBytesId> id = AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(p, n);
    if (left) *left = n;
    return id;
}
std::unique_ptr<AttributeBytesValue> decodeValue(const ByteBuffer& b) {
    const unsigned char* p = b.data();
    DWORD n = b.getDword();
    return AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(p, n);
}

// Each byte string decodes to the expected class and encodes back to the expected bytes (the
// same ones unless the encoding normalises them), or throws the given code.
struct CodecCase {
    const char* name;
    bool isValue;
    ByteBuffer input;
    LONG expectedType;
    ByteBuffer encoded;  // empty: the input itself
    const char* thrown;  // "" when it decodes
};

TEST(AttributeBytesCodec, DecodesAndEncodesBack) {
    const CodecCase cases[] = {
        {"feature 172", false, bytes({0x02, 0xAC, 0, 0, 0}), AttributeBytesId::ABIDE_FEATURE, {}, ""},
        {"capability 5 type 3", false, bytes({0x07, 0x03, 0x00, 0x05, 0, 0, 0}), AttributeBytesId::ABIDE_CAPABILITY, {}, ""},
        {"empty named value", false, bytes({0x05, 0x00, 0x00}), AttributeBytesId::ABIDE_NEWVALUE, {}, ""},
        {"named feature", false, bytes({0x03, 0x02, 0x00, 'A', 0, 'b', 0}), AttributeBytesId::ABIDE_NEWFEATURE, {}, ""},
        {"named capability", false, bytes({0x08, 0x01, 0x00, 0x01, 0x00, 'x', 0}), AttributeBytesId::ABIDE_NEWCAPABILITY, {}, ""},
        {"value id -1", false, bytes({0x04, 0xFF, 0xFF, 0xFF, 0xFF}), AttributeBytesId::ABIDE_VALUE, {}, ""},
        {"item 5", false, bytes({0x06, 0x05, 0, 0, 0}), AttributeBytesId::ABIDE_LISTOFVALUESITEM, {}, ""},
        {"name space 2", false, bytes({0x09, 0x02, 0, 0, 0}), AttributeBytesId::ABIDE_NAMESPACE, {}, ""},
        {"id code 1", false, bytes({0x01, 0, 0, 0, 0}), 0, {}, "026:000"},
        {"id code 10", false, bytes({0x0A}), 0, {}, "026:000"},
        {"item cut short", false, bytes({0x06, 0x05, 0x00, 0x00}), 0, {}, "003:000"},
        {"no id byte", false, bytes({}), 0, {}, "003:000"},
        {"name cut short", false, bytes({0x03, 0x02, 0x00, 'A', 0}), 0, {}, "003:000"},
        {"integer 300", true, bytes({0x03, 0x00, 0x2C, 0x01, 0, 0}), AttributeBytesValue::ABVTE_INTEGER, {}, ""},
        {"boolean 7", true, bytes({0x05, 0x00, 0x07}), AttributeBytesValue::ABVTE_BOOLEAN, bytes({0x05, 0x00, 0x01}), ""},
        {"unspecified integer", true, bytes({0x03, 0x02, 0x2C, 0x01, 0, 0}), AttributeBytesValue::ABVTE_INTEGER,
         bytes({0x03, 0x01, 0x2C, 0x01, 0, 0}), ""},
        {"unspecified true", true, bytes({0x05, 0x01, 0x01}), AttributeBytesValue::ABVTE_BOOLEAN, {}, ""},
        {"option value 7", true, bytes({0x02, 0x00, 0x04, 0x07, 0, 0, 0}), AttributeBytesValue::ABVTE_OPTION, {}, ""},
        {"string", true, bytes({0x04, 0x00, 0x01, 0x00, 'q', 0}), AttributeBytesValue::ABVTE_STRING, {}, ""},
        {"range", true, bytes({0x06, 0x00, 1, 0, 0, 0, 2, 0, 0, 0}), AttributeBytesValue::ABVTE_RANGE, {}, ""},
        {"range of lengths", true, bytes({0x07, 0x00, 1, 0, 0, 0, 2, 0, 0, 0}), AttributeBytesValue::ABVTE_RANGEOFDIMENSION, {}, ""},
        {"length", true, bytes({0x08, 0x00, 0x38, 0x63, 0, 0}), AttributeBytesValue::ABVTE_DIMENSION, {}, ""},
        {"resolution", true, bytes({0x09, 0x00, 0x58, 0x02, 0, 0, 0x2C, 0x01, 0, 0, 0x03, 0x00}),
         AttributeBytesValue::ABVTE_RESOLUTION, {}, ""},
        {"blob", true, bytes({0x0A, 0x00, 2, 0, 0, 0, 0xAA, 0xBB}), AttributeBytesValue::ABVTE_DATABLOB, {}, ""},
        {"empty list", true, bytes({0x0B, 0x00, 0x03, 4, 0, 0, 0, 'A', 'B', 'R', 'L'}), AttributeBytesValue::ABVTE_LIST, {}, ""},
        {"value code 1", true, bytes({0x01, 0x00}), 0, {}, "026:000"},
        {"value code 12", true, bytes({0x0C, 0x00}), 0, {}, "026:000"},
        {"option with id code 1", true, bytes({0x02, 0x00, 0x01, 0, 0, 0, 0}), 0, {}, "026:000"},
        {"no flag byte", true, bytes({0x03}), 0, {}, "003:000"},
        {"list longer than its bytes", true, bytes({0x0B, 0x00, 0x00, 100, 0, 0, 0, 'A', 'B', 'R', 'L', 0, 0, 0, 0, 0, 0}),
         0, {}, "003:000"},
        {"list of other magic", true, bytes({0x0B, 0x00, 0x00, 4, 0, 0, 0, 'L', 'R', 'B', 'A'}), 0, {}, "037:000"},
        {"list of three bytes", true, bytes({0x0B, 0x00, 0x00, 3, 0, 0, 0, 'A', 'B', 'R'}), 0, {}, "003:000"},
    };
    for (const CodecCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.thrown) {
            EXPECT_EQ(thrownCode([&] {
                          if (c.isValue) (void)decodeValue(c.input);
                          else (void)decodeId(c.input);
                      }),
                      c.thrown);
            continue;
        }
        const ByteBuffer& expected = c.encoded.empty() ? c.input : c.encoded;
        if (c.isValue) {
            const auto value = decodeValue(c.input);
            EXPECT_EQ(value->GetAttributeBytesValueType(), c.expectedType);
            EXPECT_EQ(value->GetTypeAndValueState(), expected);
            EXPECT_TRUE(value->Clone()->IsEqual(*value));
        } else {
            const auto id = decodeId(c.input);
            EXPECT_EQ(id->GetAttributeBytesIdType(), c.expectedType);
            EXPECT_EQ(id->GetTypeAndIdentifierState(), expected);
            EXPECT_TRUE(id->Clone()->IsEqual(*id));
        }
    }
}

TEST(AttributeBytesCodec, DecodedFieldsAndLeftoverBytes) {
    DWORD left = 0;
    const auto id = decodeId(bytes({0x07, 0x03, 0x00, 0x05, 0, 0, 0, 0xEE}), &left);
    const auto& capability = static_cast<const AttributeBytesCapabilityId&>(*id);
    EXPECT_EQ(capability.GetFeatureId(), 5);
    EXPECT_EQ(capability.GetCapabilityTypeEnum(), 3);
    EXPECT_EQ(left, 1u);

    const auto integer = decodeValue(bytes({0x03, 0x02, 0x2C, 0x01, 0, 0}));
    EXPECT_FALSE(integer->IsSpecified());
    EXPECT_EQ(static_cast<const AttributeBytesIntegerValue&>(*integer).GetValue(), 300);

    const auto resolution = decodeValue(bytes({0x09, 0x00, 0x58, 0x02, 0, 0, 0x2C, 0x01, 0, 0, 0x03, 0x00}));
    LONG crossFeed = 0, feed = 0;
    short units = 0;
    static_cast<const AttributeBytesResolutionValue&>(*resolution).GetValue(crossFeed, feed, units);
    EXPECT_EQ(feed, 600);
    EXPECT_EQ(crossFeed, 300);
    EXPECT_EQ(units, 3);

    const auto length = decodeValue(bytes({0x08, 0x00, 0x38, 0x63, 0, 0}));
    const Dimension d = static_cast<const AttributeBytesDimensionValue&>(*length).GetValue();
    EXPECT_EQ(d.GetUnits(), Dimension::ThousandthsOfMillimeters);
    EXPECT_TRUE(d == Dimension(25.4, Dimension::Millimeters));
}

TEST(AttributeBytesCodec, LengthsAreStoredInWholeThousandths) {
    struct Case {
        Dimension length;
        LONG stored;
    };
    const Case cases[] = {
        {Dimension(1, Dimension::Inches), 25400},
        {Dimension(0.0004, Dimension::Millimeters), 0},
        {Dimension(0.0005, Dimension::Millimeters), 1},
        {Dimension(-0.0005, Dimension::Millimeters), -1},
        {Dimension(1, Dimension::Points), 353},
    };
    for (const Case& c : cases) {
        const ByteBuffer state = AttributeBytesDimensionValue(c.length).GetTypeAndValueState();
        ByteBuffer expected = bytes({0x08, 0x00});
        expected.append(ByteBuffer::createFromLongValue(c.stored));
        EXPECT_EQ(state, expected) << c.stored;
    }
    const ByteBuffer range =
        AttributeBytesRangeOfDimensionValue(Dimension(1, Dimension::Inches), Dimension(2, Dimension::Millimeters))
            .GetTypeAndValueState();
    EXPECT_EQ(range, bytes({0x07, 0x00, 0x38, 0x63, 0, 0, 0xD0, 0x07, 0, 0}));
}

TEST(AttributeBytesCodec, CallerMemoryMustHoldTheWhole) {
    const AttributeBytesFeatureId id(5);
    unsigned char dest[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(thrownCode([&] { (void)id.GetTypeAndIdentifierState(dest, 4); }), "003:000");
    EXPECT_EQ(dest[0], 0xEE);
    EXPECT_EQ(id.GetTypeAndIdentifierState(dest, 5), 5u);
    EXPECT_EQ(ByteBuffer(dest, 5), bytes({0x02, 0x05, 0, 0, 0}));

    const AttributeBytesBooleanValue value(true, false);
    EXPECT_EQ(thrownCode([&] { (void)value.GetTypeAndValueState(dest, 2); }), "003:000");
    EXPECT_EQ(value.GetTypeAndValueState(dest, 3), 3u);
    EXPECT_EQ(ByteBuffer(dest, 3), bytes({0x05, 0x01, 0x01}));

    ByteBuffer filled = bytes({9, 9, 9, 9, 9, 9, 9});
    id.GetTypeAndIdentifierState(filled);
    EXPECT_EQ(filled, bytes({0x02, 0x05, 0, 0, 0}));
}

TEST(AttributeBytesCodec, FactoriesMakeDefaultsAndRefuseOtherCodes) {
    const auto option = AttributeBytesValueFactory().CreateAttributeBytesValue(AttributeBytesValue::ABVTE_OPTION);
    const AttributeBytesId& item = static_cast<const AttributeBytesOptionValue&>(*option).GetValue();
    EXPECT_TRUE(item.IsEqual(AttributeBytesListOfValuesItemId(0)));
    EXPECT_TRUE(option->IsSpecified());
    for (LONG code : {0, 1, 10, 255})
        EXPECT_EQ(thrownCode([&] {
                      (void)AttributeBytesIdFactory().CreateAttributeBytesId(AttributeBytesId::AttributeBytesIdEnum(code));
                  }),
                  "026:000")
            << code;
    for (LONG code : {1, 12})
        EXPECT_EQ(thrownCode([&] {
                      (void)AttributeBytesValueFactory().CreateAttributeBytesValue(
                          AttributeBytesValue::AttributeBytesValueEnum(code));
                  }),
                  "026:000")
            << code;
}

TEST(AttributeBytesOrder, IdentifiersOrderByTypeThenTheirOwnFields) {
    using Id = std::shared_ptr<AttributeBytesId>;
    const std::pair<Id, Id> lessFirst[] = {
        {std::make_shared<AttributeBytesFeatureId>(500), std::make_shared<AttributeBytesValueId>(5)},
        {std::make_shared<AttributeBytesFeatureId>(-1), std::make_shared<AttributeBytesFeatureId>(0)},
        {std::make_shared<AttributeBytesCapabilityId>(1, 5), std::make_shared<AttributeBytesCapabilityId>(2, 3)},
        {std::make_shared<AttributeBytesCapabilityId>(2, 3), std::make_shared<AttributeBytesCapabilityId>(2, 4)},
        {std::make_shared<AttributeBytesNewFeatureId>(WTEXT("B")), std::make_shared<AttributeBytesNewFeatureId>(WTEXT("a"))},
        {std::make_shared<AttributeBytesNewCapabilityId>(WTEXT("a"), 9),
         std::make_shared<AttributeBytesNewCapabilityId>(WTEXT("b"), 1)},
        {std::make_shared<AttributeBytesNameSpacesId>(9), std::make_shared<AttributeBytesNameSpacesId>(10)},
    };
    for (const auto& [a, b] : lessFirst) {
        SCOPED_TRACE(narrow(a->GetDumpDisplayString(false)));
        EXPECT_TRUE(a->LessThan(*b));
        EXPECT_FALSE(b->LessThan(*a));
        EXPECT_FALSE(a->IsEqual(*b));
    }
    EXPECT_FALSE(AttributeBytesFeatureId(5).IsEqual(AttributeBytesValueId(5)));
    EXPECT_FALSE(AttributeBytesNewValueId(WTEXT("a")).IsEqual(AttributeBytesNewValueId(WTEXT("A"))));
    EXPECT_TRUE(AttributeBytesCapabilityId(2, 3).IsEqual(AttributeBytesCapabilityId(2, 3)));
}

TEST(AttributeBytesOrder, ValuesOrderByTypeThenValueNeverByFlag) {
    using Value = std::shared_ptr<AttributeBytesValue>;
    const std::pair<Value, Value> lessFirst[] = {
        {std::make_shared<AttributeBytesIntegerValue>(9), std::make_shared<AttributeBytesStringValue>(WTEXT(""))},
        {std::make_shared<AttributeBytesBooleanValue>(false), std::make_shared<AttributeBytesBooleanValue>(true)},
        {std::make_shared<AttributeBytesIntegerValue>(-1), std::make_shared<AttributeBytesIntegerValue>(0)},
        {std::make_shared<AttributeBytesDataBlobValue>(bytes({1, 2})), std::make_shared<AttributeBytesDataBlobValue>(bytes({1, 2, 0}))},
        {std::make_shared<AttributeBytesDataBlobValue>(bytes({1, 2})), std::make_shared<AttributeBytesDataBlobValue>(bytes({2}))},
        {std::make_shared<AttributeBytesDataBlobValue>(bytes({0x7F})), std::make_shared<AttributeBytesDataBlobValue>(bytes({0x80}))},
        {std::make_shared<AttributeBytesRangeValue>(1, 9), std::make_shared<AttributeBytesRangeValue>(2, 0)},
        {std::make_shared<AttributeBytesRangeValue>(1, 2), std::make_shared<AttributeBytesRangeValue>(1, 3)},
        {std::make_shared<AttributeBytesResolutionValue>(900, 300, 0), std::make_shared<AttributeBytesResolutionValue>(100, 600, 0)},
        {std::make_shared<AttributeBytesResolutionValue>(100, 600, 9), std::make_shared<AttributeBytesResolutionValue>(200, 600, 0)},
        {std::make_shared<AttributeBytesDimensionValue>(Dimension(1, Dimension::Millimeters)),
         std::make_shared<AttributeBytesDimensionValue>(Dimension(1, Dimension::Inches))},
        {std::make_shared<AttributeBytesOptionValue>(AttributeBytesFeatureId(9)),
         std::make_shared<AttributeBytesOptionValue>(AttributeBytesValueId(1))},
    };
    for (const auto& [a, b] : lessFirst) {
        SCOPED_TRACE(narrow(a->GetDumpDisplayString(false)) + " < " + narrow(b->GetDumpDisplayString(false)));
        EXPECT_TRUE(a->LessThan(*b));
        EXPECT_FALSE(b->LessThan(*a));
    }
    const AttributeBytesIntegerValue specified(7), unspecified(7, false);
    EXPECT_FALSE(specified.IsEqual(unspecified));
    EXPECT_FALSE(specified.LessThan(unspecified));
    EXPECT_FALSE(unspecified.LessThan(specified));

    AttributeBytesRawList one;
    one.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(1), AttributeBytesIntegerValue(1)));
    const AttributeBytesListValue listA(0, one), listB(0, AttributeBytesRawList());
    EXPECT_FALSE(listA.IsEqual(listB));
    EXPECT_FALSE(listA.LessThan(listB));
    EXPECT_FALSE(listB.LessThan(listA));
    EXPECT_FALSE(AttributeBytesListValue(1, one).IsEqual(listA));
    EXPECT_TRUE(AttributeBytesResolutionValue(1, 2, 3).IsEqual(AttributeBytesResolutionValue(1, 2, 3)));
    EXPECT_FALSE(AttributeBytesResolutionValue(1, 2, 3).IsEqual(AttributeBytesResolutionValue(1, 2, 4)));
}

TEST(AttributeBytesValues, TypedAccessorsRefuseOtherClasses) {
    const AttributeBytesOptionValue named(AttributeBytesNewValueId(WTEXT("x")));
    EXPECT_EQ(thrownCode([&] { (void)named.GetValueIdValue(); }), "025:000");
    EXPECT_EQ(thrownCode([&] { (void)named.GetFeatureIdValue(); }), "025:000");
    EXPECT_EQ(AttributeBytesOptionValue(AttributeBytesValueId(7)).GetValueIdValue().GetValueId(), 7);
    EXPECT_EQ(AttributeBytesOptionValue(AttributeBytesFeatureId(8)).GetFeatureIdValue().GetFeatureId(), 8);
    EXPECT_EQ(thrownCode([&] { (void)AttributeBytesIntegerValue(1).GetListValue(); }), "025:000");
    AttributeBytesListValue list;
    EXPECT_EQ(&list.GetListValue(), &list);
}

TEST(AttributeBytesValues, DebugTexts) {
    struct Case {
        std::shared_ptr<AttributeBytesValue> value;
        const WCHAR* expected;
    };
    const Case cases[] = {
        {std::make_shared<AttributeBytesIntegerValue>(300), WTEXT("ABVTE_INTEGER value <specified>: Value=300 (0x12c)")},
        {std::make_shared<AttributeBytesBooleanValue>(true, false), WTEXT("ABVTE_BOOLEAN value <unspecified>: Value=TRUE")},
        {std::make_shared<AttributeBytesDataBlobValue>(bytes({'h', 0, 'i', 0})),
         WTEXT("ABVTE_DATABLOB value <specified>: Value=4 bytes, 'hi'")},
        {std::make_shared<AttributeBytesDataBlobValue>(ByteBuffer(80, 0)), WTEXT("ABVTE_DATABLOB value <specified>: Value=80 bytes")},
        {std::make_shared<AttributeBytesOptionValue>(AttributeBytesValueId(7)),
         WTEXT("ABVTE_OPTION value <specified>: Value=ABIDE_VALUE AttributeBytes Id: 7 (0x7)")},
        {std::make_shared<AttributeBytesResolutionValue>(1, 2, 3),
         WTEXT("ABVTE_RESOLUTION value <specified>: Cross-Feed Value=1, Feed Value=2, Units Value=3")},
        {std::make_shared<AttributeBytesListValue>(), WTEXT("ABVTE_LIST value <specified>: Value is a list (of type 0 / 0x0)")},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.value->GetDumpDisplayString(false)), WString(c.expected));
    EXPECT_EQ(text(AttributeBytesCapabilityId(5, 3).GetDumpDisplayString(false)),
              WString(WTEXT("ABIDE_CAPABILITY AttributeBytes Id: feature 5 (0x5), type 3 (0x3)")));
    EXPECT_EQ(text(AttributeBytesId::GetDebugDisplayString(AttributeBytesId::AttributeBytesIdEnum(10))), WString(WTEXT("UNKNOWN!")));
    EXPECT_EQ(text(AttributeBytesValue::GetDebugDisplayString(AttributeBytesValue::ABVTE_UNSPECIFIED)),
              WString(WTEXT("ABVTE_UNSPECIFIED")));
}

TEST(AttributeBytesPair, EncodesIdThenValue) {
    const AttributeBytes attribute(AttributeBytesFeatureId(172), AttributeBytesIntegerValue(300));
    const ByteBuffer state = attribute.GetAttributeBytesState();
    EXPECT_EQ(state, bytes({0x02, 0xAC, 0, 0, 0, 0x03, 0x00, 0x2C, 0x01, 0, 0}));
    ByteBuffer withTail = state;
    withTail.push_back(0xEE);
    EXPECT_TRUE(AttributeBytes(withTail) == attribute);

    // A failure in the value keeps the new identifier and the old value; one in the identifier
    // changes nothing.
    AttributeBytes target(AttributeBytesFeatureId(1), AttributeBytesBooleanValue(true));
    EXPECT_EQ(thrownCode([&] { target.ImportAttributeBytesState(bytes({0x02, 0x09, 0, 0, 0, 0x03, 0x00})); }), "003:000");
    EXPECT_TRUE(target.GetAttributeBytesId().IsEqual(AttributeBytesFeatureId(9)));
    EXPECT_TRUE(target.GetAttributeBytesValue().IsEqual(AttributeBytesBooleanValue(true)));
    EXPECT_EQ(thrownCode([&] { target.ImportAttributeBytesState(bytes({0x01})); }), "026:000");
    EXPECT_TRUE(target.GetAttributeBytesId().IsEqual(AttributeBytesFeatureId(9)));

    EXPECT_TRUE(AttributeBytes(AttributeBytesFeatureId(1), AttributeBytesIntegerValue(9)) <
                AttributeBytes(AttributeBytesFeatureId(2), AttributeBytesIntegerValue(0)));
}

TEST(AttributeBytesRawList, StateAndMagic) {
    const AttributeBytesRawList empty(bytes({0x41, 0x42, 0x52, 0x4C}));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.LengthIsExactlyOne());
    auto it = empty.GetIterator();
    EXPECT_FALSE(empty.IsValid(*it));
    EXPECT_EQ(thrownCode([&] { (void)empty.GetNextAttributeBytes(*it); }), "002:000");
    EXPECT_EQ(empty.GetAttributeBytesRawListState(), bytes({0x41, 0x42, 0x52, 0x4C}));

    AttributeBytesRawList kept;
    kept.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(1), AttributeBytesIntegerValue(1)));
    const ByteBuffer before = kept.GetAttributeBytesRawListState();
    EXPECT_EQ(thrownCode([&] { kept.ImportAttributeBytesRawListState(bytes({0x4C, 0x52, 0x42, 0x41})); }), "037:000");
    EXPECT_EQ(thrownCode([&] { kept.ImportAttributeBytesRawListState(bytes({0x41, 0x42, 0x52})); }), "003:000");
    EXPECT_EQ(kept.GetAttributeBytesRawListState(), before);
}

TEST(AttributeBytesRawList, KeepsInsertionOrderAndDuplicates) {
    const AttributeBytes a(AttributeBytesFeatureId(2), AttributeBytesIntegerValue(1));
    const AttributeBytes b(AttributeBytesFeatureId(1), AttributeBytesStringValue(WTEXT("s")));
    AttributeBytesRawList ab, ba, twice;
    ab.AddAttributeBytes(a);
    ab.AddAttributeBytes(b);
    ba.AddAttributeBytes(b);
    ba.AddAttributeBytes(a);
    EXPECT_FALSE(ab == ba);
    twice.AddAttributeBytes(a);
    EXPECT_TRUE(twice.LengthIsExactlyOne());
    twice.AddAttributeBytes(a);
    EXPECT_FALSE(twice.LengthIsExactlyOne());

    auto it = ab.GetIterator();
    EXPECT_TRUE(ab.GetNextAttributeBytes(*it) == a);
    EXPECT_TRUE(ab.GetNextAttributeBytes(*it) == b);
    EXPECT_FALSE(ab.IsValid(*it));
    EXPECT_TRUE(AttributeBytesRawList(ab.GetAttributeBytesRawListState()) == ab);
    ab.DeleteAllAttributeBytes();
    EXPECT_TRUE(ab.IsEmpty());
}

TEST(AttributeBytesRawList, CutAttributeThrowsAndIteratorStays) {
    AttributeBytesRawList list;
    list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(1), AttributeBytesIntegerValue(1)));
    ByteBuffer state = list.GetAttributeBytesRawListState();
    state.append(bytes({0x02, 0x07, 0, 0, 0, 0x03, 0x00, 0x2C}));
    const AttributeBytesRawList cut(state);
    auto it = cut.GetIterator();
    (void)cut.GetNextAttributeBytes(*it);
    EXPECT_TRUE(cut.IsValid(*it));
    EXPECT_EQ(thrownCode([&] { (void)cut.GetNextAttributeBytes(*it); }), "003:000");
    EXPECT_TRUE(cut.IsValid(*it));
    EXPECT_EQ(thrownCode([&] { (void)cut.GetNextAttributeBytes(*it); }), "003:000");
}

// A list holding a list holding … `levels` lists deep, the innermost empty.
ByteBuffer nestedListState(unsigned levels) {
    AttributeBytesRawList list;
    for (unsigned i = 0; i < levels; ++i) {
        AttributeBytesRawList outer;
        outer.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(LONG(i)), AttributeBytesListValue(0, list)));
        list = outer;
    }
    return list.GetAttributeBytesRawListState();
}

// Walks into each nested list in turn; returns how many list values were taken out.
unsigned walkDown(const ByteBuffer& state) {
    AttributeBytesRawList list(state);
    unsigned levels = 0;
    while (!list.IsEmpty()) {
        auto it = list.GetIterator();
        const AttributeBytes attribute = list.GetNextAttributeBytes(*it);
        list = attribute.GetAttributeBytesValue().GetListValue().GetValue();
        ++levels;
    }
    return levels;
}

TEST(AttributeBytesRawList, NestingIsRefusedPastThirtyTwoLevels) {
    EXPECT_EQ(walkDown(nestedListState(32)), 32u);
    const ByteBuffer deep = nestedListState(33);
    EXPECT_EQ(thrownCode([&] { (void)walkDown(deep); }), "037:000");
    // A list value decoded on its own is one level deep, whatever it was inside before.
    AttributeBytesRawList top(deep);
    auto it = top.GetIterator();
    const AttributeBytes outer = top.GetNextAttributeBytes(*it);
    EXPECT_EQ(outer.GetAttributeBytesValue().GetListValue().GetValue().GetNestingDepth(), 1u);
    EXPECT_EQ(AttributeBytes(outer.GetAttributeBytesState()).GetAttributeBytesValue().GetListValue().GetValue().GetNestingDepth(),
              1u);
}

}  // namespace

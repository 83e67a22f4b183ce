// The id-indexed list: identifier order, uniqueness, its state, shared elements between copies,
// collections and the typed reads with their found flags.
#include <gtest/gtest.h>

#include "AttributeBytesIndexedList.h"
#include "setupcore_test_helpers.h"

using namespace setupcore_test;

namespace {

AttributeBytes feature(LONG id, const AttributeBytesValue& value) { return AttributeBytes(AttributeBytesFeatureId(id), value); }

TEST(AttributeBytesIndexedList, IteratesInIdentifierOrderAndRoundTrips) {
    AttributeBytesIndexedList list;
    list.AddAttributeBytes(feature(3, AttributeBytesIntegerValue(3)));
    list.AddAttributeBytes(feature(1, AttributeBytesIntegerValue(1)));
    list.AddAttributeBytes(AttributeBytes(AttributeBytesValueId(0), AttributeBytesIntegerValue(0)));
    EXPECT_EQ(list.GetNumberOfAttributeBytes(), 3u);
    const AttributeBytesId* expected[] = {new AttributeBytesFeatureId(1), new AttributeBytesFeatureId(3),
                                          new AttributeBytesValueId(0)};
    auto it = list.GetIterator();
    for (const AttributeBytesId* id : expected) {
        ASSERT_TRUE(list.IsValid(*it));
        EXPECT_TRUE(list.GetNextAttributeBytes(*it).GetAttributeBytesId().IsEqual(*id));
        delete id;
    }
    EXPECT_FALSE(list.IsValid(*it));
    EXPECT_EQ(thrownCode([&] { (void)list.GetNextAttributeBytes(*it); }), "002:000");
    EXPECT_EQ(thrownCode([&] { (void)list.GetAttributeBytesRef(*it); }), "002:000");

    const AttributeBytesIndexedList copy(list.GetAttributeBytesIndexedListState());
    auto a = list.GetIterator();
    auto b = copy.GetIterator();
    while (list.IsValid(*a)) EXPECT_TRUE(list.GetNextAttributeBytes(*a) == copy.GetNextAttributeBytes(*b));
    EXPECT_FALSE(copy.IsValid(*b));
}

TEST(AttributeBytesIndexedList, StateMagics) {
    EXPECT_EQ(AttributeBytesIndexedList().GetAttributeBytesIndexedListState(),
              bytes({0x41, 0x42, 0x49, 0x4C, 0x41, 0x42, 0x52, 0x4C}));
    struct Case {
        ByteBuffer state;
        const char* thrown;
    };
    const Case cases[] = {
        {bytes({0x41, 0x42, 0x49}), "003:000"},
        {bytes({0x41, 0x42, 0x52, 0x4C}), "037:000"},
        {bytes({0x41, 0x42, 0x49, 0x4C}), "003:000"},
        {bytes({0x41, 0x42, 0x49, 0x4C, 0x41, 0x42, 0x49, 0x4C}), "037:000"},
        {bytes({0x41, 0x42, 0x49, 0x4C, 0x41, 0x42, 0x52, 0x4C, 0x01}), "026:000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(thrownCode([&] { AttributeBytesIndexedList list(c.state); }), c.thrown) << c.state.size();
}

TEST(AttributeBytesIndexedList, RefusesEqualIdentifiers) {
    AttributeBytesIndexedList list;
    list.AddAttributeBytes(feature(1, AttributeBytesIntegerValue(1)));
    EXPECT_EQ(thrownCode([&] { list.AddAttributeBytes(feature(1, AttributeBytesIntegerValue(2))); }), "028:000");
    EXPECT_EQ(list.GetIntegerValue(AttributeBytesFeatureId(1)), 1);

    // From a raw list holding a duplicate: the attributes before it stay.
    AttributeBytesRawList raw;
    raw.AddAttributeBytes(feature(5, AttributeBytesIntegerValue(5)));
    raw.AddAttributeBytes(feature(6, AttributeBytesIntegerValue(6)));
    raw.AddAttributeBytes(feature(5, AttributeBytesIntegerValue(7)));
    raw.AddAttributeBytes(feature(8, AttributeBytesIntegerValue(8)));
    AttributeBytesIndexedList imported;
    EXPECT_EQ(thrownCode([&] { imported.ImportFromOtherList(raw); }), "028:000");
    EXPECT_EQ(imported.GetNumberOfAttributeBytes(), 2u);
    EXPECT_EQ(imported.GetIntegerValue(AttributeBytesFeatureId(5)), 5);
    EXPECT_EQ(imported.GetAttributeBytesPtr(AttributeBytesFeatureId(8)), nullptr);
}

TEST(AttributeBytesIndexedList, CopiesShareElementsButNotMembership) {
    AttributeBytesIndexedList original;
    original.AddAttributeBytes(feature(1, AttributeBytesIntegerValue(1)));
    original.AddAttributeBytes(feature(2, AttributeBytesIntegerValue(2)));
    AttributeBytesIndexedList copy(original);
    copy.GetAttributeBytesRef(AttributeBytesFeatureId(1)).SetAttributeBytesValue(AttributeBytesIntegerValue(10));
    EXPECT_EQ(original.GetIntegerValue(AttributeBytesFeatureId(1)), 10);
    copy.DeleteAttributesBytes(AttributeBytesFeatureId(2));
    EXPECT_NE(original.GetAttributeBytesPtr(AttributeBytesFeatureId(2)), nullptr);
    EXPECT_EQ(copy.GetAttributeBytesPtr(AttributeBytesFeatureId(2)), nullptr);
    copy.AddAttributeBytes(feature(3, AttributeBytesIntegerValue(3)));
    EXPECT_EQ(original.GetAttributeBytesPtr(AttributeBytesFeatureId(3)), nullptr);
    AttributeBytesIndexedList assigned;
    assigned = original;
    assigned.GetAttributeBytesPtr(AttributeBytesFeatureId(2))->SetAttributeBytesValue(AttributeBytesIntegerValue(20));
    EXPECT_EQ(original.GetIntegerValue(AttributeBytesFeatureId(2)), 20);
}

TEST(AttributeBytesIndexedList, LookupAndChangeByIdentifier) {
    AttributeBytesIndexedList list;
    EXPECT_EQ(thrownCode([&] { (void)list.GetAttributeBytesRef(AttributeBytesFeatureId(1)); }), "019:000");
    list.SetAttributeBytes(AttributeBytesFeatureId(1), AttributeBytesIntegerValue(1));
    list.SetAttributeBytes(AttributeBytesFeatureId(1), AttributeBytesStringValue(WTEXT("one")));
    EXPECT_EQ(list.GetNumberOfAttributeBytes(), 1u);
    EXPECT_EQ(text(list.GetStringValue(AttributeBytesFeatureId(1))), WString(WTEXT("one")));
    AttributeBytes& added = list.AddAttributeBytesAndGetRef(feature(2, AttributeBytesBooleanValue(true)));
    EXPECT_EQ(&added, list.GetAttributeBytesPtr(AttributeBytesFeatureId(2)));
    list.DeleteAttributesBytes(AttributeBytesFeatureId(9));
    EXPECT_TRUE(list.GetBooleanValue(AttributeBytesFeatureId(2)));
    list.DeleteAllAttributeBytes();
    EXPECT_TRUE(list.IsEmpty());
    AttributeBytesRawList raw;
    auto rawIterator = raw.GetIterator();
    EXPECT_EQ(thrownCode([&] { (void)list.IsValid(*rawIterator); }), "025:000");
    auto listIterator = list.GetIterator();
    EXPECT_EQ(thrownCode([&] { (void)raw.IsValid(*listIterator); }), "025:000");
}

TEST(AttributeBytesIndexedList, TypedReadsAndFoundFlags) {
    AttributeBytesIndexedList list;
    list.AddAttributeBytes(feature(1, AttributeBytesOptionValue(AttributeBytesValueId(42))));
    list.AddAttributeBytes(feature(2, AttributeBytesOptionValue(AttributeBytesValueId(7), false)));
    list.AddAttributeBytes(feature(3, AttributeBytesOptionValue(AttributeBytesNewValueId(WTEXT("Custom")))));
    list.AddAttributeBytes(feature(4, AttributeBytesOptionValue(AttributeBytesFeatureId(7))));
    list.AddAttributeBytes(feature(5, AttributeBytesStringValue(WTEXT("text"))));
    list.AddAttributeBytes(feature(6, AttributeBytesIntegerValue(-6)));
    list.AddAttributeBytes(feature(7, AttributeBytesDimensionValue(Dimension(2, Dimension::Millimeters))));
    list.AddAttributeBytes(feature(8, AttributeBytesDataBlobValue(bytes({1, 2}))));
    list.AddAttributeBytes(AttributeBytes(AttributeBytesListOfValuesItemId(3), AttributeBytesOptionValue(AttributeBytesValueId(33))));

    bool found = false;
    EXPECT_EQ(list.GetOptionValue(AttributeBytesFeatureId(1), &found), 42);
    EXPECT_TRUE(found);
    EXPECT_EQ(list.GetOptionValue(AttributeBytesFeatureId(2), &found), DataModelIds::kNoValue);
    EXPECT_FALSE(found);
    EXPECT_EQ(list.GetOptionValue(AttributeBytesFeatureId(99), &found), 5001);
    EXPECT_FALSE(found);
    CXString name(WTEXT("unchanged"));
    EXPECT_EQ(list.GetOptionValueOrNewId(AttributeBytesFeatureId(3), name, &found), 9227);
    EXPECT_EQ(text(name), WString(WTEXT("Custom")));
    EXPECT_EQ(list.GetOptionValueOrNewId(AttributeBytesFeatureId(4), name, &found), 5001);
    EXPECT_TRUE(found);
    EXPECT_EQ(text(list.GetNewOptionValueId(AttributeBytesFeatureId(3))), WString(WTEXT("Custom")));
    EXPECT_TRUE(list.GetNewOptionValueId(AttributeBytesFeatureId(1)).IsEmpty());
    EXPECT_EQ(list.GetOptionValueByIndex(3, &found), 33);
    EXPECT_EQ(text(list.GetStringValue(AttributeBytesFeatureId(5))), WString(WTEXT("text")));
    EXPECT_EQ(list.GetIntegerValue(AttributeBytesFeatureId(6)), -6);
    EXPECT_TRUE(list.GetDimensionValue(AttributeBytesFeatureId(7)) == Dimension(2000, Dimension::ThousandthsOfMillimeters));
    EXPECT_EQ(list.GetDataBlobValue(AttributeBytesFeatureId(8)), bytes({1, 2}));
    EXPECT_EQ(list.GetIntegerValue(AttributeBytesFeatureId(99), &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(thrownCode([&] { (void)list.GetIntegerValue(AttributeBytesFeatureId(5)); }), "025:000");
    EXPECT_EQ(thrownCode([&] { (void)list.GetStringValue(AttributeBytesFeatureId(2)); }), "025:000");
}

TEST(AttributeBytesIndexedList, CollectionsAndPaperSizes) {
    AttributeBytesRawList paper;
    paper.AddAttributeBytes(feature(172, AttributeBytesDimensionValue(Dimension(210, Dimension::Millimeters))));
    paper.AddAttributeBytes(feature(173, AttributeBytesDimensionValue(Dimension(297, Dimension::Millimeters))));
    AttributeBytesIndexedList list;
    list.AddAttributeBytes(feature(10, AttributeBytesListValue(0, paper)));
    list.AddAttributeBytes(feature(11, AttributeBytesIntegerValue(1)));
    AttributeBytesListValue unspecified(0, paper);
    unspecified.SetIsSpecified(false);
    list.AddAttributeBytes(feature(12, unspecified));
    list.AddAttributeBytes(AttributeBytes(AttributeBytesListOfValuesItemId(0), AttributeBytesListValue(0, paper)));

    AttributeBytesIndexedList target;
    target.AddAttributeBytes(feature(1, AttributeBytesIntegerValue(1)));
    EXPECT_FALSE(list.GetCollection(AttributeBytesFeatureId(11), target));
    EXPECT_FALSE(list.GetCollection(AttributeBytesFeatureId(12), target));
    EXPECT_FALSE(list.GetCollection(AttributeBytesFeatureId(99), target));
    EXPECT_EQ(target.GetNumberOfAttributeBytes(), 1u);
    EXPECT_TRUE(list.GetCollection(AttributeBytesFeatureId(10), target));
    EXPECT_EQ(target.GetNumberOfAttributeBytes(), 2u);
    EXPECT_TRUE(list.GetCollectionByIndex(0, target));

    Dimension width(1, Dimension::Inches), height(1, Dimension::Inches);
    bool found = true;
    list.GetPaperSizeValues(AttributeBytesFeatureId(11), width, height, &found);
    EXPECT_FALSE(found);
    EXPECT_TRUE(width == Dimension(1, Dimension::Inches));
    list.GetPaperSizeValues(AttributeBytesFeatureId(10), width, height, &found);
    EXPECT_TRUE(found);
    EXPECT_TRUE(width == Dimension(210, Dimension::Millimeters));
    EXPECT_TRUE(height == Dimension(297, Dimension::Millimeters));
}

class ListReader : public AttributeBytesReader {
public:
    explicit ListReader(const AttributeBytesIndexedList& list) : m_list(list) {}
    const AttributeBytesIndexedList& GetAttributeBytesListToRead() const override { return m_list; }

private:
    const AttributeBytesIndexedList& m_list;
};

TEST(AttributeBytesReader, ForwardsToItsList) {
    AttributeBytesIndexedList list;
    const ListReader reader(list);
    EXPECT_TRUE(reader.IsAttributeBytesListEmpty());
    list.AddAttributeBytes(feature(1, AttributeBytesBooleanValue(true, false)));
    list.AddAttributeBytes(feature(2, AttributeBytesIntegerValue(5)));
    EXPECT_FALSE(reader.IsSpecifiedInAttributeBytes(AttributeBytesFeatureId(1)));
    EXPECT_TRUE(reader.IsSpecifiedInAttributeBytes(AttributeBytesFeatureId(2)));
    EXPECT_EQ(reader.GetValueTypeFromAttributeBytes(AttributeBytesFeatureId(2)), AttributeBytesValue::ABVTE_INTEGER);
    EXPECT_EQ(reader.GetValueTypeFromAttributeBytes(AttributeBytesFeatureId(3)), AttributeBytesValue::ABVTE_UNSPECIFIED);
    EXPECT_EQ(reader.GetIntegerValueFromAttributeBytes(AttributeBytesFeatureId(2)), 5);
    bool found = true;
    EXPECT_FALSE(reader.GetBooleanValueFromAttributeBytes(AttributeBytesFeatureId(1), &found));
    EXPECT_FALSE(found);
}

}  // namespace

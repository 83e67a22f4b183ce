// CObList: its node blocks, positions and iteration.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ObList.h"
#include "test_command.h"

namespace {

// Sees the list's blocks.
class InspectedList : public CObList {
public:
    using CObList::CObList;
    int Blocks() const {
        int n = 0;
        for (Block* b = m_pBlocks; b; b = b->previous) ++n;
        return n;
    }
};

struct Element : CObject {
    explicit Element(int v) : value(v) {}
    int value;
};

std::vector<int> values(CObList& list) {
    std::vector<int> out;
    for (POSITION p = list.GetHeadPosition(); p;) out.push_back(static_cast<Element*>(list.GetNext(p))->value);
    return out;
}

TEST(ObList, ElevenElementsTakeTwoBlocksAndAnEmptiedListHoldsNone) {
    std::vector<Element> elements;
    for (int i = 0; i < 11; ++i) elements.emplace_back(i);
    const struct {
        int blockSize;
        int blocksForEleven;
    } cases[] = {{10, 2}, {11, 1}, {4, 3}, {0, 2}};
    for (const auto& c : cases) {
        InspectedList list(c.blockSize);
        for (auto& e : elements) list.AddTail(&e);
        EXPECT_EQ(list.GetCount(), 11);
        EXPECT_EQ(list.Blocks(), c.blocksForEleven) << c.blockSize;
        for (int i = 0; i < 10; ++i) list.RemoveHead();
        EXPECT_EQ(list.Blocks(), c.blocksForEleven) << "nodes are recycled, not freed one by one";
        list.RemoveTail();
        EXPECT_TRUE(list.IsEmpty());
        EXPECT_EQ(list.Blocks(), 0);
        EXPECT_EQ(list.GetHeadPosition(), nullptr);
        list.AddHead(&elements[0]);
        list.RemoveAt(list.GetHeadPosition());
        EXPECT_EQ(list.Blocks(), 0);
    }
}

TEST(ObList, FindIndexAndFindStayInsideTheList) {
    Element a(1), b(2), c(3);
    CObList list;
    EXPECT_EQ(list.FindIndex(0), nullptr);
    list.AddTail(&a);
    POSITION second = list.AddTail(&b);
    list.AddTail(&a);
    list.AddHead(&c);
    EXPECT_EQ(values(list), (std::vector<int>{3, 1, 2, 1}));
    for (int index : {-1, 4, 5}) EXPECT_EQ(list.FindIndex(index), nullptr) << index;
    EXPECT_EQ(list.FindIndex(2), second);
    EXPECT_EQ(list.GetAt(list.FindIndex(3)), &a);
    POSITION firstA = list.Find(&a);
    EXPECT_EQ(firstA, list.FindIndex(1));
    EXPECT_EQ(list.Find(&a, firstA), list.FindIndex(3)) << "the search begins after the start";
    EXPECT_EQ(list.Find(&a, list.FindIndex(3)), nullptr);
    EXPECT_EQ(list.Find(&c, firstA), nullptr);
    list.SetAt(second, &c);
    EXPECT_EQ(values(list), (std::vector<int>{3, 1, 3, 1}));
    POSITION back = list.FindIndex(3);
    std::vector<int> reversed;
    while (back) reversed.push_back(static_cast<Element*>(list.GetPrev(back))->value);
    EXPECT_EQ(reversed, (std::vector<int>{1, 3, 1, 3}));
    list.RemoveAt(list.FindIndex(1));
    EXPECT_EQ(values(list), (std::vector<int>{3, 3, 1}));
    EXPECT_EQ(static_cast<Element*>(list.GetHead())->value, 3);
    EXPECT_EQ(static_cast<Element*>(list.GetTail())->value, 1);
}

TEST(ObList, AnotherListJoinsAtEitherEndInItsOrder) {
    Element a(1), b(2), x(8), y(9);
    CObList list, other;
    list.AddTail(&a);
    list.AddTail(&b);
    other.AddTail(&x);
    other.AddTail(&y);
    list.AddTail(&other);
    EXPECT_EQ(values(list), (std::vector<int>{1, 2, 8, 9}));
    list.AddHead(&other);
    EXPECT_EQ(values(list), (std::vector<int>{8, 9, 1, 2, 8, 9}));
    EXPECT_EQ(other.GetCount(), 2) << "the other list keeps its elements";
}

// The lists' classes are the class library's, each module with its own copy: netcomm exports
// its own classes but none of CObject's or CObList's members.
TEST(ObList, NetcommDefinesNoMemberOfTheLibrarysClasses) {
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const m714e::test::Outcome nm =
        m714e::test::runCommand("nm -DC --defined-only " + (self.parent_path() / "netcomm.so").string());
    ASSERT_EQ(nm.status, 0) << nm.err;
    EXPECT_NE(nm.out.find("CListOfPrintersToInstall::"), std::string::npos) << nm.out;
    std::istringstream lines(nm.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.find(" CObject::"), std::string::npos) << line;
        EXPECT_EQ(line.find(" CObList::"), std::string::npos) << line;
    }
}

}  // namespace

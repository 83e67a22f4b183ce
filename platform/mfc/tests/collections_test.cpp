// The class library's objects, texts and collections: run-time classes up the chain, the wide
// printf forms of CString, arrays that keep their order, and maps over their buckets and blocks.
#include "afx.h"
#include "afxtempl.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

std::u16string u(LPCWSTR s) { return std::u16string(s); }

class CShape : public CObject {
    DECLARE_DYNAMIC(CShape)
};
IMPLEMENT_DYNAMIC(CShape, CObject)

class CCircle : public CShape {
    DECLARE_DYNCREATE(CCircle)
public:
    int radius = 7;
};
IMPLEMENT_DYNCREATE(CCircle, CShape)

class CSquare : public CShape {
    DECLARE_DYNAMIC(CSquare)
};
IMPLEMENT_DYNAMIC(CSquare, CShape)

TEST(RuntimeClass, IsKindOfFollowsTheChainOfBases) {
    CCircle circle;
    CSquare square;
    const struct {
        const CObject* object;
        const CRuntimeClass* asked;
        BOOL expected;
    } cases[] = {
        {&circle, RUNTIME_CLASS(CCircle), TRUE}, {&circle, RUNTIME_CLASS(CShape), TRUE},
        {&circle, RUNTIME_CLASS(CObject), TRUE}, {&circle, RUNTIME_CLASS(CSquare), FALSE},
        {&circle, nullptr, FALSE}, {&square, RUNTIME_CLASS(CShape), TRUE}, {&square, RUNTIME_CLASS(CCircle), FALSE},
    };
    for (const auto& c : cases) EXPECT_EQ(c.object->IsKindOf(c.asked), c.expected) << (c.asked ? c.asked->m_lpszClassName : "null");
    EXPECT_STREQ(circle.GetRuntimeClass()->m_lpszClassName, "CCircle");
    EXPECT_EQ(RUNTIME_CLASS(CCircle)->m_nObjectSize, int(sizeof(CCircle)));
    EXPECT_FALSE(circle.IsSerializable());
}

TEST(RuntimeClass, DynamicCreationMakesTheClassAndOnlyForClassesThatOfferIt) {
    CObject* made = RUNTIME_CLASS(CCircle)->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CCircle)));
    EXPECT_EQ(static_cast<CCircle*>(made)->radius, 7);
    delete made;
    EXPECT_EQ(RUNTIME_CLASS(CSquare)->CreateObject(), nullptr);
}

TEST(String, FormatGivesTheRuntimeWideForms) {
    const WCHAR name[] = u"Fax";
    const struct {
        const char16_t* expected;
        CString (*make)(LPCWSTR);
    } cases[] = {
        {u"[Fax]", [](LPCWSTR n) { CString s; s.Format(u"[%s]", n); return s; }},
        {u"-42 007", [](LPCWSTR) { CString s; s.Format(u"%d %03d", -42, 7); return s; }},
        {u"00ff 1A2B", [](LPCWSTR) { CString s; s.Format(u"%04x %X", 255, 0x1a2b); return s; }},
        {u"  ab|", [](LPCWSTR) { CString s; s.Format(u"%4S|", "ab"); return s; }},
        {u"", [](LPCWSTR) { CString s(u"old"); s.Format(u"%s", u""); return s; }},
    };
    for (const auto& c : cases) EXPECT_EQ(u(c.make(name)), c.expected);
    CString grown(u"x");
    grown.AppendFormat(u"=%d", 5);
    EXPECT_EQ(u(grown), u"x=5");
}

TEST(String, EditsKeepTheTextWholeAndComparisonsAreOrdinal) {
    CString s(u"  Contact Ledger  ");
    s.Trim();
    EXPECT_EQ(u(s), u"Contact Ledger");
    EXPECT_EQ(s.Find(u"Led"), 8);
    EXPECT_EQ(s.Find(WCHAR('z')), -1);
    EXPECT_EQ(u(s.Left(7)), u"Contact");
    EXPECT_EQ(u(s.Mid(8)), u"Ledger");
    EXPECT_EQ(u(s.Right(100)), u"Contact Ledger");
    EXPECT_EQ(s.Replace(u"e", u"EE"), 2);
    EXPECT_EQ(u(s), u"Contact LEEdgEEr");
    EXPECT_EQ(s.Remove(WCHAR('E')), 4);
    EXPECT_EQ(s.Insert(0, u">"), 13);
    EXPECT_EQ(s.Delete(0), 12);
    EXPECT_EQ(u(s), u"Contact Ldgr");
    EXPECT_TRUE(s == u"Contact Ldgr");
    EXPECT_TRUE(CString(u"a") < CString(u"b"));
    EXPECT_EQ(CString(u"ABC").CompareNoCase(u"abc"), 0);
    EXPECT_NE(CString(u"ABC").Compare(u"abc"), 0);
    s = s + u"!" + WCHAR('?');
    EXPECT_EQ(u(s), u"Contact Ldgr!?");
    s = s.Mid(3, 2);  // a piece of itself
    EXPECT_EQ(u(s), u"ta");
    int at = 0;
    const CString line(u"a, b,,c");
    std::u16string tokens;
    for (CString t = line.Tokenize(u", ", at); at != -1; t = line.Tokenize(u", ", at)) tokens += u(t) + u"|";
    EXPECT_EQ(tokens, u"a|b|c|");
}

TEST(String, BufferWritesAreTakenBackByReleaseBuffer) {
    CString s(u"ab");
    LPWSTR p = s.GetBuffer(10);
    EXPECT_EQ(u(p), u"ab");
    p[2] = 'c';
    p[3] = 0;
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 3);
    p = s.GetBuffer(5);
    p[0] = 'x';
    s.ReleaseBuffer(1);
    EXPECT_EQ(u(s), u"x");
    EXPECT_FALSE(s.LoadString(61999));  // no such string in the test program
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(u(CString("ANSI")), u"ANSI");
}

// Sees the array's storage.
template <class T> class InspectedArray : public CArray<T> {
public:
    INT_PTR Allocated() const { return this->m_nMaxSize; }
};

TEST(Array, StorageGrowsByTheStepSetWithSetSize) {
    InspectedArray<int> a;
    a.SetSize(0, 10);
    a.Add(1);
    EXPECT_EQ(a.Allocated(), 10);
    for (int i = 2; i <= 11; ++i) a.Add(i);
    EXPECT_EQ(a.Allocated(), 20);
    a.SetSize(3);
    EXPECT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a[2], 3);
    a.FreeExtra();
    EXPECT_EQ(a.Allocated(), 3);
    a.SetSize(5);
    EXPECT_EQ(a[4], 0) << "new elements are value-initialised";
}

TEST(Array, InsertAtAndRemoveAtKeepTheOrder) {
    const struct {
        const char* name;
        std::u16string start;
        void (*edit)(CArray<CString, LPCWSTR>&);
        std::u16string expected;
    } cases[] = {
        {"insert in the middle", u"abc", [](CArray<CString, LPCWSTR>& a) { a.InsertAt(1, u"X"); }, u"aXbc"},
        {"insert two at the head", u"abc", [](CArray<CString, LPCWSTR>& a) { a.InsertAt(0, u"X", 2); }, u"XXabc"},
        {"insert past the end", u"ab", [](CArray<CString, LPCWSTR>& a) { a.InsertAt(3, u"X"); }, u"ab_X"},
        {"remove the head", u"abc", [](CArray<CString, LPCWSTR>& a) { a.RemoveAt(0); }, u"bc"},
        {"remove two inside", u"abcde", [](CArray<CString, LPCWSTR>& a) { a.RemoveAt(1, 2); }, u"ade"},
        {"remove the tail", u"abc", [](CArray<CString, LPCWSTR>& a) { a.RemoveAt(2); }, u"ab"},
        {"add an element of itself", u"ab", [](CArray<CString, LPCWSTR>& a) {
             for (int i = 0; i < 40; ++i) a.Add(a[0]);
             a.SetSize(3);
         }, u"aba"},
    };
    for (const auto& c : cases) {
        CArray<CString, LPCWSTR> a;
        for (char16_t ch : c.start) a.Add(CString(WCHAR(ch)));
        c.edit(a);
        std::u16string got;
        for (INT_PTR i = 0; i < a.GetSize(); ++i) got += a[i].IsEmpty() ? u"_" : u(a[i]);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(Array, TypedPointerArraysAndTheConcreteArrays) {
    CCircle one, two;
    CTypedPtrArray<CPtrArray, CCircle*> circles;
    circles.Add(&one);
    circles.InsertAt(0, &two);
    EXPECT_EQ(circles[0], &two);
    EXPECT_EQ(circles.GetAt(1), &one);
    CWordArray words;
    words.Add(3);
    words.Add(1);
    CStringArray texts;
    texts.Add(u"one");
    texts.Add(CString(u"two"));
    EXPECT_EQ(words.GetSize() + texts.GetSize(), 4);
    EXPECT_EQ(u(texts[1]), u"two");
}

// Sees the map's blocks.
class InspectedMap : public CMap<WORD, WORD, CString, LPCWSTR> {
public:
    using CMap::CMap;
    int Blocks() const {
        int n = 0;
        for (CPlex* p = m_pBlocks; p; p = p->pNext) ++n;
        return n;
    }
};

TEST(Map, SeventeenBucketsAndBlocksOfTenHoldEveryKeyOnce) {
    InspectedMap map(10);
    map.InitHashTable(17);
    EXPECT_EQ(map.GetHashTableSize(), 17u);
    for (WORD id = 1; id <= 200; ++id) {
        CString name;
        name.Format(u"%03d", id);
        map.SetAt(id, name);
    }
    EXPECT_EQ(map.Blocks(), 20);
    for (WORD id = 2; id <= 200; id += 2) EXPECT_TRUE(map.RemoveKey(id));
    EXPECT_FALSE(map.RemoveKey(2));
    EXPECT_EQ(map.GetCount(), 100);
    EXPECT_EQ(map.Blocks(), 20) << "associations are recycled, not freed one by one";
    map.SetAt(300, u"new");
    EXPECT_EQ(map.Blocks(), 20);
    std::map<WORD, std::u16string> seen;
    for (POSITION p = map.GetStartPosition(); p;) {
        WORD key = 0;
        CString value;
        map.GetNextAssoc(p, key, value);
        EXPECT_TRUE(seen.emplace(key, u(value)).second) << "key " << key << " twice";
    }
    ASSERT_EQ(seen.size(), 101u);
    for (WORD id = 1; id <= 199; id += 2) {
        CString expected;
        expected.Format(u"%03d", id);
        EXPECT_EQ(seen[id], u(expected));
    }
    CString found;
    EXPECT_TRUE(map.Lookup(7, found));
    EXPECT_FALSE(map.Lookup(8, found));
    EXPECT_EQ(u(found), u"007");
    map.RemoveAll();
    EXPECT_EQ(map.Blocks(), 0);
    EXPECT_EQ(map.GetStartPosition(), nullptr);
}

TEST(Map, TextKeysHashByTheirCharactersAndARehashKeepsEveryKey) {
    CMap<CString, LPCWSTR, int, int> map;
    map[u"fax"] = 1;
    map[CString(u"mail")] = 2;
    map.InitHashTable(5);
    int v = 0;
    EXPECT_TRUE(map.Lookup(u"fax", v));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(map.Lookup(u"mail", v));
    EXPECT_EQ(v, 2);
    EXPECT_FALSE(map.Lookup(u"Fax", v));
    EXPECT_EQ(HashKey<LPCWSTR>(u"ab"), UINT('a') * 33 + 'b');
}

}  // namespace

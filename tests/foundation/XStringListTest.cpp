/*
 * Exercises XStringList tokenizing (Slice, Multi, AtIndex, ForEachToken) and the ObjectArrayMngr
 * storage beneath it: growth in steps of GrowBy, insertion, ownership and destruction of items,
 * cloning, and failed growth. FailingGrowth swaps the process-wide realloc hook for one that
 * always fails, then restores it. Item and DerivedItem count their destructions, showing how the
 * array frees what it owns. Items turns a list into a plain vector so whole lists compare at once.
 */
#include "foundation/XStringList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Copies each string's view in index order; At(i) is non-null for every i below Count here.
std::vector<std::u16string> Items(const XStringList& list) {
    std::vector<std::u16string> items;
    for (uint32_t i = 0; i < list.Count(); ++i)
        items.emplace_back(list.At(i)->view());
    return items;
}

// Makes every reallocation of the array blocks fail while it lives.
class FailingGrowth {
  public:
    // The constructor keeps the hook it replaces, and the destructor puts it back, so later tests
    // grow normally.
    FailingGrowth() : previous_(SetGrowMemoryBlockRealloc(&Fail)) {}
    ~FailingGrowth() { SetGrowMemoryBlockRealloc(previous_); }

  private:
    static void* Fail(void*, size_t) { return nullptr; }
    ReallocFunction previous_;
};

// Counts live instances, destroyed through the base's virtual destructor.
struct Item {
    explicit Item(int v) : value(v) { ++live; }
    virtual ~Item() { --live; }
    int value;
    static inline int live = 0;
};
// The flag only moves when deletion through an Item pointer reaches this destructor via the
// virtual one.
struct DerivedItem : Item {
    DerivedItem(int v, int* destroyed) : Item(v), destroyedFlag(destroyed) {}
    ~DerivedItem() override { ++*destroyedFlag; }
    int* destroyedFlag;
};

}  // namespace

// A trailing separator adds no token, but a leading one adds an empty one; empty text gives none.
// With keepDoubled, "||" stays inside a token. start and count select a character range, so
// "x(a|b)y" with 2 and 3 slices "a|b". Slice returns the number of tokens added.
TEST(XStringTokens, Slice) {
    using V = std::vector<std::u16string>;
    struct Case {
        const char16_t* text;
        bool keepDoubled;
        uint32_t start;
        uint32_t count;
        V want;
    };
    // npos as a count means to the end of the text.
    const uint32_t all = XString::npos;
    const Case cases[] = {
        {u"a|b|c", false, 0, all, V{u"a", u"b", u"c"}},
        {u"a||b", false, 0, all, V{u"a", u"", u"b"}},
        {u"|a", false, 0, all, V{u"", u"a"}},
        {u"a|", false, 0, all, V{u"a"}},
        {u"|", false, 0, all, V{u""}},
        {u"", false, 0, all, V{}},
        {u"a||b", true, 0, all, V{u"a||b"}},
        {u"a|b", true, 0, all, V{u"a", u"b"}},
        {u"a||", true, 0, all, V{u"a||"}},
        {u"x(a|b)y", false, 2, 3, V{u"a", u"b"}},  // a range inside the text
        {u"a|b|c", false, 2, 100, V{u"b", u"c"}},  // a count past the end stops there
        {u"a|b", false, 3, all, V{}},              // starts at the end
        {u"a|b", false, 9, all, V{}},              // starts beyond it
        {u"a|b", false, 0, 0, V{}},                // empty range
    };
    for (const Case& c : cases) {
        XStringList list;
        EXPECT_EQ(list.Slice(XString(c.text), u'|', c.keepDoubled, c.start, c.count),
                  c.want.size());
        EXPECT_EQ(Items(list), c.want) << XString(c.text).ToUtf8();
    }
    // The constructor slices the same way.
    XStringList constructed(XString(u"1,2"), u',');
    EXPECT_EQ(Items(constructed), (V{u"1", u"2"}));
}

// Multi means two or more tokens under the Slice rules. "a|" gives one token, since a trailing
// separator adds nothing; "|a" gives an empty token and "a".
TEST(XStringTokens, MultiAndAtIndex) {
    struct MultiCase {
        const char16_t* text;
        bool want;
    };
    for (const MultiCase& c :
         {MultiCase{u"a", false}, MultiCase{u"", false}, MultiCase{u"a|", false},
          MultiCase{u"a|b", true}, MultiCase{u"|a", true}, MultiCase{u"a|b|c", true}}) {
        EXPECT_EQ(XStringList::Multi(XString(c.text), u'|'), c.want) << XString(c.text).ToUtf8();
    }
    const XString xyz(u"x|y|z");
    EXPECT_EQ(XStringList::AtIndex(xyz, 0, u'|'), u"x");
    EXPECT_EQ(XStringList::AtIndex(xyz, 1, u'|'), u"y");
    EXPECT_EQ(XStringList::AtIndex(xyz, 2, u'|'), u"z");
    // An index past the last token, or empty text, gives an empty string.
    EXPECT_TRUE(XStringList::AtIndex(xyz, 3, u'|').empty());
    EXPECT_TRUE(XStringList::AtIndex(XString(), 0, u'|').empty());
}

// The callback gets 0-based indexes. Setting stop ends the walk, and the stopping token's 1-based
// number is returned; a walk that is never stopped returns npos. From start 6, the range holds
// only "d".
TEST(XStringTokens, WalkStopsWhereAsked) {
    const XString text(u"a|b|c|d");
    std::vector<uint32_t> seen;
    uint32_t result =
        text.ForEachToken(u'|', [&](uint32_t index, const char16_t*, uint32_t, bool& stop) {
            seen.push_back(index);
            stop = index == 1;
        });
    EXPECT_EQ(result, 2u);  // 1-based number of the stopping token
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(text.ForEachToken(u'|', [](uint32_t, const char16_t*, uint32_t, bool&) {}),
              XString::npos);
    EXPECT_EQ(
        text.ForEachToken(
            u'|', [](uint32_t, const char16_t*, uint32_t, bool& stop) { stop = true; }, false, 6),
        1u);  // the last token of the range can stop the walk too
}

// Capacity stays 0 until the first Add, then grows to 8; the ninth Add takes it to 16. At past
// Count, or at npos, gives nullptr.
TEST(ObjectArray, GrowsByEightSlots) {
    XStringList list;
    EXPECT_EQ(list.Capacity(), 0u);
    EXPECT_EQ(list.Add(new XString(u"0")), 0u);
    EXPECT_EQ(list.Capacity(), 8u);
    for (int i = 1; i < 8; ++i)
        list.Add(new XString(u"x"));
    EXPECT_EQ(list.Capacity(), 8u);
    EXPECT_EQ(list.Add(new XString(u"8")), 8u);
    EXPECT_EQ(list.Capacity(), 16u);
    EXPECT_EQ(*list.At(8), u"8");
    EXPECT_EQ(list.At(9), nullptr);
    EXPECT_EQ(list.At(XString::npos), nullptr);
}

// Insert returns 0 on success and -1 for an index past Count; an index equal to Count appends.
// After a failure the caller still owns the item, hence the delete.
TEST(ObjectArray, InsertPlacesItems) {
    XStringList list(XString(u"b|d"), u'|');
    EXPECT_EQ(list.Insert(new XString(u"a"), 0), 0);
    EXPECT_EQ(list.Insert(new XString(u"c"), 2), 0);
    EXPECT_EQ(list.Insert(new XString(u"e"), 4), 0);
    auto* beyond = new XString(u"z");
    EXPECT_EQ(list.Insert(beyond, 6), -1);
    delete beyond;
    EXPECT_EQ(Items(list), (std::vector<std::u16string>{u"a", u"b", u"c", u"d", u"e"}));
    // Ten inserts at index 1 push "b" from 1 to 11: 5 + 10 = 15 items, which grows capacity past 8
    // to 16.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(list.Insert(new XString(u"-"), 1), 0);
    EXPECT_EQ(list.Count(), 15u);
    EXPECT_EQ(*list.At(0), u"a");
    EXPECT_EQ(*list.At(11), u"b");
    EXPECT_EQ(*list.At(14), u"e");
}

// A null item is stored and counted but skipped at destruction. Clear destroys the items and frees
// the block, so capacity returns to 0.
TEST(ObjectArray, OwnsAndDestroysItemsThroughVirtualDestructor) {
    int derivedDestroyed = 0;
    {
        ObjectSingleArrayMngr<Item> items;
        items.Add(new Item(1));
        items.Add(nullptr);  // stored, skipped when items are destroyed
        items.Add(new DerivedItem(2, &derivedDestroyed));
        EXPECT_EQ(items.Count(), 3u);
        EXPECT_EQ(Item::live, 2);
    }
    EXPECT_EQ(Item::live, 0);
    EXPECT_EQ(derivedDestroyed, 1);

    ObjectSingleArrayMngr<Item> cleared;
    cleared.Add(new Item(3));
    cleared.Clear();
    EXPECT_EQ(Item::live, 0);
    EXPECT_EQ(cleared.Count(), 0u);
    EXPECT_EQ(cleared.Capacity(), 0u);
}

// Clone copies an XString into a new object; for Item, the array makes no copy and returns
// nullptr.
TEST(ObjectArray, ClonesStringsByCopy) {
    XStringList list(XString(u"one"), u'|');
    std::unique_ptr<XString> copy(list.Clone(list.At(0)));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(*copy, u"one");
    EXPECT_NE(copy.get(), list.At(0));
    ObjectSingleArrayMngr<Item> plain;
    Item item(1);
    EXPECT_EQ(plain.Clone(&item), nullptr);
}

// Filling all 8 slots makes the next Add need growth. On failure, Add gives npos and Insert -1,
// and the item is not taken, so the unique_ptr still frees it.
TEST(ObjectArray, GrowthFailureLeavesArrayAndItemUntouched) {
    XStringList list;
    for (int i = 0; i < 8; ++i)
        list.Add(new XString(u"x"));
    FailingGrowth failing;
    auto item = std::make_unique<XString>(u"late");
    EXPECT_EQ(list.Add(item.get()), ObjectArrayMngr<XString>::npos);
    EXPECT_EQ(list.Insert(item.get(), 0), -1);
    EXPECT_EQ(list.Count(), 8u);
    EXPECT_EQ(list.Capacity(), 8u);
    EXPECT_EQ(*list.At(0), u"x");

    // Tokens that cannot be stored are dropped and freed (the leak checker sees).
    XStringList empty;
    // With growth failing, Slice stores no tokens. The Add overload taking a unique_ptr frees the
    // item when it fails.
    EXPECT_EQ(empty.Slice(XString(u"a|b"), u'|'), 0u);
    EXPECT_EQ(empty.Add(std::make_unique<XString>(u"c")), ObjectArrayMngr<XString>::npos);
}

// With GrowBy 0, the first Add cannot make room and returns npos. After SetGrowBy(2), the first
// Add allocates exactly two slots.
TEST(ObjectArray, GrowByZeroNeverGrows) {
    XStringList list;
    list.SetGrowBy(0);
    EXPECT_TRUE(list.OwnsItems());
    auto item = std::make_unique<XString>(u"x");
    EXPECT_EQ(list.Add(item.get()), ObjectArrayMngr<XString>::npos);
    list.SetGrowBy(2);
    EXPECT_EQ(list.GrowBy(), 2u);
    EXPECT_EQ(list.Add(item.release()), 0u);
    EXPECT_EQ(list.Capacity(), 2u);
}

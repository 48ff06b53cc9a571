/*
 * Checks insertion order and lookup in the sorted list and its pointer variant, using small key
 * types that carry data outside the ordering. Entry lists are made by build() one insertion at a
 * time and read back through tags(), so the resulting string shows where each equal key landed.
 * Move, Key and plain strings then put compound keys, pointers and byte order through the same
 * insertion.
 */
#include "mm3dlib/sorted_list.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// A signed key with a tag that takes no part in the ordering, to see where equal keys land.
struct Entry
{
    int key;
    char tag;
    // Compares the key alone, so a lookup probe can carry a tag such as '?' and still match.
    bool operator==(const Entry& o) const { return key == o.key; }
    bool operator<(const Entry& o) const { return key < o.key; }
};

// Ordered like a move record: by number, a vertex before a joint of the same number.
struct Move
{
    int number;
    bool isJoint;
    bool operator==(const Move& o) const { return number == o.number && isJoint == o.isJoint; }
    bool operator<(const Move& o) const
    {
        // Two records of the same number and kind are less in neither direction, which keeps the
        // ordering strict.
        return number < o.number || (number == o.number && !isJoint && o.isJoint);
    }
};

// Ordered like a keyframe: by frame, a translation before a rotation of the same frame.
struct Key
{
    unsigned frame;
    bool isRotation;
    double value;
    bool operator==(const Key& o) const { return frame == o.frame && isRotation == o.isRotation; }
    bool operator<(const Key& o) const
    {
        return frame < o.frame || (frame == o.frame && !isRotation && o.isRotation);
    }
};

sorted_list<Entry> build(const std::vector<Entry>& entries)
{
    sorted_list<Entry> list;
    for (const Entry& e : entries)
        list.insert_sorted(e);
    return list;
}

std::string tags(const sorted_list<Entry>& list)
{
    std::string s;
    for (const Entry& e : list)
        s += e.tag;
    return s;
}

}  // namespace

TEST(SortedListTest, InsertKeepsOrderAndPutsEqualsAfter)
{
    struct Case
    {
        std::vector<Entry> input;
        std::string expected;
    };
    const Case cases[] = {
        {{{5, 'a'}, {1, 'b'}, {3, 'c'}, {3, 'd'}}, "bcda"},
        {{{2, 'a'}, {2, 'b'}, {2, 'c'}}, "abc"},             // equal to the last: appended
        {{{1, 'a'}, {4, 'b'}, {9, 'c'}, {4, 'd'}}, "abdc"},  // equal to an inner one: after it
        {{{0, 'a'}, {-1, 'b'}}, "ba"},                       // signed keys
        {{{7, 'a'}}, "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tags(build(c.input)), c.expected);
}

TEST(SortedListTest, FindSorted)
{
    sorted_list<Entry> empty;
    unsigned int index = 42;
    EXPECT_FALSE(empty.find_sorted({1, 'x'}, index));
    // A failed search must leave the caller's index as it was; 42 is there to show any write.
    EXPECT_EQ(index, 42u);

    const sorted_list<Entry> list = build({{8, 'a'}, {-3, 'b'}, {0, 'c'}, {5, 'd'}, {12, 'e'}});
    for (int key : {-3, 0, 5, 8, 12})
    {
        ASSERT_TRUE(list.find_sorted({key, '?'}, index)) << key;
        EXPECT_EQ(list[index].key, key);
    }
    index = 7;
    // One key before the first element, one in the gap between 0 and 5, one past the last.
    for (int key : {-4, 1, 13})
        EXPECT_FALSE(list.find_sorted({key, '?'}, index)) << key;
    EXPECT_EQ(index, 7u);
}

TEST(SortedListTest, VertexAndJointWithSameNumberAreDistinct)
{
    sorted_list<Move> list;
    // The joint goes in first, so the vertex of the same number has to be placed ahead of it.
    list.insert_sorted({3, true});
    list.insert_sorted({3, false});
    list.insert_sorted({1, true});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FALSE(list[1].isJoint);
    EXPECT_TRUE(list[2].isJoint);

    unsigned int index = 0;
    ASSERT_TRUE(list.find_sorted({3, true}, index));
    EXPECT_EQ(index, 2u);
    EXPECT_TRUE(list[index].isJoint);
}

TEST(SortedPtrListTest, OrdersByPointeeAndSharesThemOnCopy)
{
    // The list stores only the addresses of these locals, so they are declared before it and
    // outlive it.
    Key k3r{3, true, 0}, k4r{4, true, 0}, k4t{4, false, 0}, k1t{1, false, 0};
    sorted_ptr_list<Key*> list;
    for (Key* k : {&k4r, &k3r, &k4t, &k1t})
        list.insert_sorted(k);
    // Comparing addresses shows which object sits where, not just that the frames run 1, 3, 4, 4.
    const std::vector<Key*> expected = {&k1t, &k3r, &k4t, &k4r};
    EXPECT_EQ(std::vector<Key*>(list.begin(), list.end()), expected);

    Key probe{4, false, 99.0};  // equal to k4t whatever its value
    unsigned int index = 0;
    ASSERT_TRUE(list.find_sorted(&probe, index));
    EXPECT_EQ(list[index], &k4t);

    sorted_ptr_list<Key*> copy(list);
    copy[0]->value = 5.0;
    EXPECT_EQ(list[0]->value, 5.0);
    sorted_ptr_list<Key*> assigned;
    assigned = list;
    EXPECT_EQ(assigned.size(), 4u);
    EXPECT_EQ(assigned[3], &k4r);
}

TEST(SortedListTest, StringsInByteOrder)
{
    sorted_list<std::string> list;
    // Upper-case T (0x54) precedes t (0x74), a prefix precedes the longer string, and the byte
    // 0xe9 comes last because std::string compares chars as unsigned.
    for (const char* s : {"tex1.png", "Texture.png", "tex", "\xe9t\xe9"})
        list.insert_sorted(s);
    const std::vector<std::string> expected = {"Texture.png", "tex", "tex1.png", "\xe9t\xe9"};
    EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), expected);
}

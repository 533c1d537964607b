#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/runtime/OwnedList.h"

using platform::ui::OwnedList;

namespace {

// A child that notes when it goes, so that the order children are let go in shows.
struct Noted {
    int value;
    std::vector<int>* gone;
    ~Noted() { gone->push_back(value); }
};

std::vector<int> valuesOf(const OwnedList<Noted>& list)
{
    std::vector<int> values;
    for (const auto& child : list)
        values.push_back(child ? child->value : -1);
    return values;
}

} // namespace

// An element's only child lives in the list itself; more move into a block, and the list then
// behaves as the vector it replaces: same order, same places, children let go first to last.
TEST(OwnedList, KeepsOneInPlaceAndManyInOrder)
{
    std::vector<int> gone;
    auto make = [&](int value) { return std::unique_ptr<Noted>(new Noted{value, &gone}); };
    {
        OwnedList<Noted> list;
        EXPECT_TRUE(list.empty());
        list.push_back(make(1));
        EXPECT_EQ(list.capacity(), 1u);
        EXPECT_EQ(list.data(), &list[0]);
        EXPECT_GE(reinterpret_cast<const char*>(list.data()), reinterpret_cast<const char*>(&list));
        EXPECT_LT(reinterpret_cast<const char*>(list.data()), reinterpret_cast<const char*>(&list + 1));

        for (int value = 2; value <= 5; ++value)
            list.push_back(make(value));
        EXPECT_EQ(valuesOf(list), (std::vector<int>{1, 2, 3, 4, 5}));
        list.insert(list.begin() + 1, make(6));
        list.erase(list.begin() + 3);
        EXPECT_EQ(gone, (std::vector<int>{3}));
        EXPECT_EQ(valuesOf(list), (std::vector<int>{1, 6, 2, 4, 5}));
        EXPECT_EQ(list.back()->value, 5);

        // Resizing leaves new places empty and lets go of the last ones.
        list.resize(7);
        EXPECT_EQ(valuesOf(list), (std::vector<int>{1, 6, 2, 4, 5, -1, -1}));
        list.resize(3);
        EXPECT_EQ(gone, (std::vector<int>{3, 5, 4}));

        // A moved list takes the block or the child in place; the one moved from is empty.
        OwnedList<Noted> moved = std::move(list);
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(valuesOf(moved), (std::vector<int>{1, 6, 2}));
        OwnedList<Noted> single;
        single.push_back(make(7));
        moved = std::move(single);
        EXPECT_EQ(gone, (std::vector<int>{3, 5, 4, 1, 6, 2}));
        EXPECT_EQ(valuesOf(moved), (std::vector<int>{7}));
        EXPECT_TRUE(single.empty());
        single.push_back(make(8));
        single.push_back(make(9));
        single.pop_back();
        single.push_back(make(10));
        EXPECT_EQ(valuesOf(single), (std::vector<int>{8, 10}));
        EXPECT_EQ(gone, (std::vector<int>{3, 5, 4, 1, 6, 2, 9}));
        gone.clear();
    }
    // A list lets go of its children first to last.
    EXPECT_EQ(gone, (std::vector<int>{8, 10, 7}));
}

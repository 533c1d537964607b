#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/ui/description/Primitives.h"
#include "platform/ui/layout/DecodedImage.h"
#include "platform/ui/runtime/Element.h"
#include "platform/ui/runtime/Motion.h"

using platform::ui::DecodedImage;
using platform::ui::Element;
using platform::ui::ErasedValue;
using platform::ui::ImageError;
using platform::ui::KeyInfo;

namespace {

platform::ui::PreferenceKeySet keysOf(std::initializer_list<const void*> list)
{
    platform::ui::PreferenceKeys keys;
    for (const void* key : list)
        keys.push_back(key);
    return platform::ui::PreferenceKeySet::of(keys);
}

} // namespace

// A page makes elements by the ten thousand: every field all of them carry costs the page that
// many times over, so what few elements need lives in records made on demand.
TEST(ElementRecords, APlainElementCarriesNoRecordAndStaysSmall)
{
    const Element element;
    EXPECT_FALSE(element.preferences);
    EXPECT_FALSE(element.extras);
    EXPECT_FALSE(element.hooks);
    EXPECT_EQ(element.lazy(), nullptr);
    EXPECT_EQ(element.motion(), nullptr);
    EXPECT_EQ(element.textLayout(), nullptr);
    EXPECT_EQ(element.image(), nullptr);
    EXPECT_TRUE(element.subtreePreferenceKeys().empty());
    EXPECT_LE(sizeof(Element), 232u);
}

TEST(ElementRecords, PreferenceKeysAndCachedValuesLiveWhileTheSubtreeWritesPreferences)
{
    int first = 0, second = 0;
    const KeyInfo firstKey{&first, "first"}, secondKey{&second, "second"};
    Element element;
    element.setSubtreePreferenceKeys(keysOf({&first}));
    EXPECT_TRUE(element.holdsPreference(firstKey));
    EXPECT_FALSE(element.holdsPreference(secondKey));
    // The values' record is made when a pass first combines values here.
    EXPECT_FALSE(element.preferences);
    element.preferenceCache().emplace_back(&first, ErasedValue::make(4));
    ASSERT_TRUE(element.preferences);

    // New keys keep the cached values; clearing the layout drops the values, not the keys.
    element.setSubtreePreferenceKeys(keysOf({&first, &second}));
    EXPECT_EQ(element.preferences->cache.size(), 1u);
    EXPECT_TRUE(element.holdsPreference(secondKey));
    element.clearLayout();
    EXPECT_TRUE(element.preferences->cache.empty());
    const auto& keys = element.subtreePreferenceKeys();
    EXPECT_EQ(std::vector<const void*>(keys.begin(), keys.end()), (std::vector<const void*>{&first, &second}));

    // A subtree without writers keeps nothing.
    element.setSubtreePreferenceKeys({});
    EXPECT_FALSE(element.preferences);
    EXPECT_FALSE(element.holdsPreference(firstKey));
    element.clearPreferenceCache();
}

// Every ancestor of a preference writer holds its key: elements holding the same keys in the same
// order share one list.
TEST(ElementRecords, ElementsHoldingTheSameKeysShareOneList)
{
    int first = 0, second = 0;
    const auto both = keysOf({&first, &second});
    EXPECT_EQ(keysOf({&first, &second}), both);
    EXPECT_EQ(keysOf({&first, &second}).begin(), both.begin());
    EXPECT_NE(keysOf({&second, &first}), both);
    EXPECT_NE(keysOf({&first}), both);
    EXPECT_TRUE(keysOf({}).empty());
    EXPECT_EQ(keysOf({}), platform::ui::PreferenceKeySet());
    ASSERT_EQ(both.size(), 2u);
    EXPECT_TRUE(both.contains(&second));
}

TEST(ElementRecords, LazyStateAndMotionShareTheExtrasAndGoOnTheirOwn)
{
    Element element;
    auto& lazy = element.ensureLazy();
    EXPECT_EQ(element.lazy(), &lazy);
    EXPECT_EQ(&element.ensureLazy(), &lazy);
    EXPECT_EQ(element.motion(), nullptr);
    auto& motion = element.ensureMotion();
    EXPECT_EQ(element.motion(), &motion);
    element.clearMotion();
    EXPECT_EQ(element.motion(), nullptr);
    EXPECT_EQ(element.lazy(), &lazy);
    EXPECT_EQ(element.scroll().contentOffset, platform::ui::Point{});
}

// Every item of a for-each has an identity: alone it is kept in a record of its own size, and it
// moves into the extras when the element needs them.
TEST(ElementRecords, AnIdentityAloneIsKeptWithoutTheExtras)
{
    Element element;
    element.setId(platform::ui::ViewId("item"));
    ASSERT_TRUE(element.extras);
    EXPECT_EQ(element.more(), nullptr);
    EXPECT_EQ(element.id(), platform::ui::ViewId("item"));
    EXPECT_EQ(element.selection(), -1);
    EXPECT_EQ(element.lazy(), nullptr);
    EXPECT_TRUE(element.departing().empty());

    element.setSelection(2);
    ASSERT_NE(element.more(), nullptr);
    EXPECT_EQ(element.id(), platform::ui::ViewId("item"));
    EXPECT_EQ(element.selection(), 2);
    // The extras stay, with an empty identity, once made.
    element.setId({});
    EXPECT_TRUE(element.id().isEmpty());
    EXPECT_EQ(element.selection(), 2);

    Element other;
    other.setId(platform::ui::ViewId(std::int64_t{7}));
    other.setId(platform::ui::ViewId(std::int64_t{8}));
    EXPECT_EQ(other.id(), platform::ui::ViewId(std::int64_t{8}));
    other.setId({});
    EXPECT_FALSE(other.extras);
}

TEST(ElementRecords, APictureAndATextLayoutShareOneSlotWithoutMistakingOneForTheOther)
{
    Element element;
    const auto picture = DecodedImage::failed(ImageError::notFound);
    element.setImage(picture);
    EXPECT_EQ(element.image(), picture.get());
    EXPECT_EQ(element.sharedImage(), picture);
    EXPECT_EQ(element.textLayout(), nullptr);
    EXPECT_EQ(element.sharedTextLayout(), nullptr);
    // Letting go of a text layout leaves the picture alone; letting go of the picture empties the slot.
    element.resetTextLayout();
    EXPECT_EQ(element.image(), picture.get());
    EXPECT_EQ(picture.use_count(), 2);
    element.resetImage();
    EXPECT_EQ(element.image(), nullptr);
    EXPECT_EQ(picture.use_count(), 1);
    element.setTextLayout(nullptr);
    EXPECT_EQ(element.textLayout(), nullptr);
    EXPECT_EQ(element.image(), nullptr);
}

TEST(ElementRecords, PreferenceKeysHoldAnyNumberInTheOrderAdded)
{
    int keys[5] = {};
    platform::ui::PreferenceKeys held;
    EXPECT_TRUE(held.empty());
    for (int& key : keys) {
        held.push_back(&key);
        EXPECT_TRUE(held.contains(&key));
    }
    ASSERT_EQ(held.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(held.begin()[i], &keys[i]);
    int other = 0;
    EXPECT_FALSE(held.contains(&other));
    platform::ui::PreferenceKeys moved = std::move(held);
    EXPECT_EQ(moved.size(), 5u);
    EXPECT_EQ(*moved.begin(), &keys[0]);
}

// Walks over the elements read the kind of view and of modifier from the element itself: an
// element the reconciler hands another description answers for the new one.
TEST(ElementRecords, TheKindsKeptOnTheElementFollowItsDescription)
{
    using namespace platform::ui;
    Element element;
    element.setNode(Text("a").padding(4).nodePointer());
    EXPECT_EQ(element.kind(), ViewKind::modified);
    EXPECT_NE(element.modifierAs<PaddingModifier>(), nullptr);
    EXPECT_EQ(element.modifierAs<OpacityModifier>(), nullptr);

    element.setNode(Text("a").opacity(0.5).nodePointer());
    EXPECT_EQ(element.modifierAs<PaddingModifier>(), nullptr);
    ASSERT_NE(element.modifierAs<OpacityModifier>(), nullptr);
    EXPECT_EQ(element.modifierAs<OpacityModifier>()->opacity, 0.5);

    element.setNode(Text("a").nodePointer());
    EXPECT_EQ(element.kind(), ViewKind::text);
    EXPECT_EQ(element.modifier(), nullptr);
    EXPECT_EQ(element.modifierAs<OpacityModifier>(), nullptr);
}

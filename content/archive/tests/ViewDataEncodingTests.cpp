#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <thread>

#include "content/files/JSONCoding.h"
#include "platform/dispatch/DispatchQueue.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/ColorInfo.h"

using namespace vitrane::core;
using vitrane::ui::ViewData;
using vitrane::ui::ViewType;

namespace {

template <typename F> auto onEncodingWorker(F&& work)
{
    std::optional<std::invoke_result_t<F&>> result;
    std::thread worker([&] { result.emplace(work()); });
    worker.join();
    return std::move(*result);
}

std::shared_ptr<ViewData> storedTree(double red)
{
    auto root = std::make_shared<ViewData>(ViewType::vstack);
    auto text = std::make_shared<ViewData>(ViewType::text);
    text->setContent("products.title");
    vitrane::ui::ColorInfo color;
    color.red = red;
    text->setTextColor(color);
    root->setViews({text});
    return root;
}

// The bytes pages store: the same on the main thread and off it, for equal trees alike; the
// encoder's error on both roads.
TEST(ViewDataEncoding, TheSameBytesOnAndOffTheMainThreadAndTheSameErrors)
{
    ASSERT_TRUE(platform::DispatchQueue::isMainThread());
    const auto tree = storedTree(0.5);
    const auto here = encodeOnLargeStack(*tree);
    const auto there = onEncodingWorker([&] { return encodeOnLargeStack(*tree); });
    ASSERT_TRUE(here.isSuccess());
    ASSERT_TRUE(there.isSuccess());
    EXPECT_EQ(here.value(), there.value());
    // An equal tree (read back from the bytes) gives the same bytes.
    const auto equal = decodeViewDataOnLargeStack(here.value());
    ASSERT_TRUE(equal.isSuccess());
    EXPECT_EQ(onEncodingWorker([&] { return encodeOnLargeStack(*equal.value()); }).value(), here.value());
    EXPECT_EQ(encodeJSON(*tree).value(), here.value());

    const auto broken = storedTree(std::nan(""));
    const auto failedHere = encodeOnLargeStack(*broken);
    const auto failedThere = onEncodingWorker([&] { return encodeOnLargeStack(*broken); });
    ASSERT_TRUE(failedHere.isFailure());
    ASSERT_TRUE(failedThere.isFailure());
    EXPECT_EQ(failedHere.error(), failedThere.error());
    EXPECT_EQ(failedHere.error(), encodeJSON(*broken).error());
}

} // namespace

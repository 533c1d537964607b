#include <gtest/gtest.h>

#include <any>
#include <string>

#include "viewengine/engine/ExportStateManager.h"

using vitrane::ui::ExportStateManager;

TEST(ExportStateManager, RepeatedBeginsAndEndsAreHarmless)
{
    ExportStateManager state;
    state.endExport();
    EXPECT_FALSE(state.isExporting());
    EXPECT_FALSE(state.screenCaptureRequest().has_value());

    state.beginExport(std::string("first"));
    state.beginExport(std::string("second"));
    EXPECT_TRUE(state.isExporting());
    EXPECT_EQ(std::any_cast<std::string>(state.screenCaptureRequest()), "first");

    state.endExport();
    EXPECT_FALSE(state.isExporting());
    EXPECT_FALSE(state.screenCaptureRequest().has_value());

    // A notification without an object still starts an export.
    state.beginExport({});
    EXPECT_TRUE(state.isExporting());
}

TEST(ExportStateManager, SharedInstanceCanBeReplaced)
{
    const auto first = ExportStateManager::shared();
    EXPECT_EQ(first, ExportStateManager::shared());
    EXPECT_FALSE(first->isExporting());

    auto replacement = std::make_shared<ExportStateManager>();
    ExportStateManager::setShared(replacement);
    EXPECT_EQ(ExportStateManager::shared(), replacement);
    ExportStateManager::setShared(nullptr);
    EXPECT_EQ(ExportStateManager::shared(), replacement);
}

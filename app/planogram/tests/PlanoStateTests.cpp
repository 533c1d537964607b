// The sync steps' titles and the retry error's texts, translated or by default.
#include <gtest/gtest.h>

#include <map>

#include "app/errors/QVAError.h"
#include "app/planogram/PlanoState.h"

using vitrane::app::PlanoState;
using vitrane::app::PlanoSyncError;

namespace {

class PlanoTexts : public ::testing::Test {
protected:
    void TearDown() override { vitrane::app::setLocalizedStringLookup(nullptr); }
};

TEST_F(PlanoTexts, TitlesAndErrorTextsComeFromTheTranslationsElseTheirDefaults)
{
    struct Row {
        PlanoState state;
        std::string key;
        std::string title;
    };
    const std::vector<Row> rows{
        {PlanoState::holdPlanoDeviceNearby, "QVA.Planogram.Sync.Instructions", "Hold Plano Tavisk Nearby"},
        {PlanoState::beaming, "QVA.Planogram.Sync.LoadingData", "Loading Plano Data\u2026"},
        {PlanoState::done, "QVA.Done.Title", "Done"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(static_cast<int>(row.state), &row - rows.data());
        EXPECT_EQ(vitrane::app::titleKey(row.state), row.key);
        EXPECT_EQ(vitrane::app::localizedTitle(row.state), row.title);
    }
    EXPECT_EQ(vitrane::app::errorDescription(PlanoSyncError::retry), "Plano Fetch Failed");
    EXPECT_EQ(vitrane::app::recoverySuggestion(PlanoSyncError::retry),
        "Please sync to Plano again. If the issue persists, raise a Tessival incident.");

    const std::map<std::string, std::string, std::less<>> german{
        {"QVA.Planogram.Sync.LoadingData", "Lade Plano-Daten\u2026"},
        {"QVA.PlanogramFetchFailed", "Plano-Abruf fehlgeschlagen"},
        {"QVA.Planogram.PlanoSyncAgain", "Bitte erneut synchronisieren."},
    };
    vitrane::app::setLocalizedStringLookup([&](std::string_view key, std::string_view fallback) {
        const auto found = german.find(key);
        return found == german.end() ? std::string(fallback) : found->second;
    });
    EXPECT_EQ(vitrane::app::localizedTitle(PlanoState::beaming), "Lade Plano-Daten\u2026");
    EXPECT_EQ(vitrane::app::localizedTitle(PlanoState::done), "Done");
    EXPECT_EQ(vitrane::app::errorDescription(PlanoSyncError::retry), "Plano-Abruf fehlgeschlagen");
    EXPECT_EQ(vitrane::app::recoverySuggestion(PlanoSyncError::retry), "Bitte erneut synchronisieren.");
}

} // namespace

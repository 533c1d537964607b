#include "app/settings/StoreSearch.h"

#include <utility>

#include "app/lifecycle/Lifecycle.h"
#include "app/session/Session.h"
#include "app/settings/SettingsZudContent.h"
#include "app/store/StoreManager.h"
#include "foundation/extensions/Characters.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/List.h"
#include "platform/ui/controls/ProgressView.h"
#include "platform/ui/controls/Searchable.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/layout/SymbolCatalogue.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"

namespace vitrane::app {

namespace ui = platform::ui;
using vitrane::core::Store;

namespace {

bool contains(const std::string& text, const std::string& lowerNeedle)
{
    return foundation::lowercased(text).find(lowerNeedle) != std::string::npos;
}

// The check mark before a store's name, and the same room kept empty before its second line.
ui::View checkMark(bool shown)
{
    return ui::Image::symbol("checkmark.circle.fill").opacity(shown ? 1 : 0).accessibilityHidden(!shown);
}

} // namespace

StoreSearch::StoreSearch()
    : StoreSearch([] {
        const auto lifecycle = SettingsZudContent::applicationLifecycle();
        return lifecycle ? lifecycle->session() : nullptr;
    }())
{
}

StoreSearch::StoreSearch(std::shared_ptr<Session> session)
    : session_(std::move(session))
{
    // The check mark's glyph, whichever window of the program drew first.
    ui::installSymbolCatalogue();
}

bool StoreSearch::matches(const Store& store, const std::string& searchText)
{
    const std::string needle = foundation::lowercased(searchText);
    return contains(store.displayName(), needle) || contains(store.storeName, needle)
        || contains(store.storeNumber, needle);
}

std::vector<Store> StoreSearch::filteredStores(const std::vector<Store>& stores, const std::string& searchText)
{
    if (searchText.empty())
        return stores;
    std::vector<Store> found;
    for (const auto& store : stores) {
        if (matches(store, searchText))
            found.push_back(store);
    }
    return found;
}

ui::View StoreSearch::body(ui::BodyContext& context) const
{
    const auto searchText = context.state<std::string>(std::string());
    const auto dismiss = context.environment<ui::DismissKey>();

    // Read afresh at each rendering; nothing here follows the list.
    const std::vector<Store> stores = StoreManager::allStores().value();
    if (stores.empty()) {
        return ui::VStack({ui::View(ui::ProgressView()).id("storeSearchSpinner")})
            .frame(ui::FrameBounds{.maxWidth = ui::infinity, .maxHeight = ui::infinity});
    }

    const std::optional<Store> selected = session_ ? session_->selectedStore.get() : std::nullopt;
    std::vector<ui::ListRow> rows;
    for (const auto& store : filteredStores(stores, *searchText)) {
        const bool checked = selected && selected->storeName == store.storeName;
        ui::View label = ui::HStack(ui::VerticalAlignment::center, 8,
            {ui::VStack(ui::HorizontalAlignment::leading, 2,
                 {ui::HStack(ui::VerticalAlignment::center, 6,
                      {checked ? checkMark(true).id("check-" + store.storeNumber) : checkMark(false),
                          ui::Text(store.storeName).font(ui::Font::title3())}),
                     ui::HStack(ui::VerticalAlignment::center, 6,
                         {checkMark(false), ui::Text(store.city.cityName + ", " + store.country.countryName)
                                                .foregroundColor(ui::Color::secondaryLabel())})})
                    .multilineTextAlignment(ui::TextAlignment::leading)
                    .layoutPriority(1),
                ui::Spacer(), ui::Text(store.storeNumber).foregroundColor(ui::Color::secondaryLabel())})
                                .padding(ui::EdgeInsets{4, 0, 4, 0})
                                .contentShape(ui::Shape::rectangle());
        auto session = session_;
        ui::View row = ui::buttonStyle(ui::Button(label,
                                           [session, store, dismiss] {
                                               // The session's observer stores the number.
                                               if (session)
                                                   session->selectedStore = store;
                                               dismiss();
                                           }),
            ui::ButtonStyle::plain());
        rows.push_back({ui::ViewId(store.storeNumber), row.id("store-" + store.storeNumber), std::nullopt});
    }
    return ui::searchable(ui::View(ui::List(std::move(rows))).id("storeList"), searchText.binding(), "");
}

} // namespace vitrane::app

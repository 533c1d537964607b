#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/node/DefaultSubviews.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"

// Picker fixtures: a provider whose texts and collections can differ per collection item
// ("item:binding" is what the binding gives for that item; a plain binding answers for every
// scope) and picker nodes.
namespace pickers {

class ItemProvider final : public testsupport::FixedContentProvider {
public:
    struct Shared {
        std::map<std::string, std::string, std::less<>> texts;
        std::map<std::string, std::vector<std::string>, std::less<>> collections;
        std::vector<std::string> contentActions;
    };

    explicit ItemProvider(std::shared_ptr<Shared> shared = std::make_shared<Shared>(),
        vitrane::ui::ContentProviderConfiguration scope = {})
        : shared(std::move(shared))
        , scope_(std::move(scope))
    {
    }

    std::string text(
        std::string_view binding, const vitrane::ui::ViewData&, const vitrane::ui::StateProperties&) const override
    {
        if (scope_.itemIdentifier) {
            if (const auto found = shared->texts.find(*scope_.itemIdentifier + ":" + std::string(binding));
                found != shared->texts.end())
                return found->second;
        }
        const auto found = shared->texts.find(binding);
        return found == shared->texts.end() ? std::string() : found->second;
    }
    std::vector<std::string> collectionItemIdentifiers(
        std::string_view binding, const vitrane::ui::ViewData&) const override
    {
        if (scope_.itemIdentifier) {
            if (const auto found = shared->collections.find(*scope_.itemIdentifier + ":" + std::string(binding));
                found != shared->collections.end())
                return found->second;
        }
        const auto found = shared->collections.find(binding);
        return found == shared->collections.end() ? std::vector<std::string>() : found->second;
    }
    std::shared_ptr<vitrane::ui::ContentProvider> contentProvider(
        const vitrane::ui::ContentProviderConfiguration& configuration,
        std::shared_ptr<vitrane::ui::ContentProvider> from) const override
    {
        const auto* item = dynamic_cast<const ItemProvider*>(from.get());
        if (!item)
            return from;
        auto scope = item->scope_;
        scope.merge(configuration);
        return std::make_shared<ItemProvider>(item->shared, std::move(scope));
    }
    vitrane::ui::ContentProviderConfiguration contentConfiguration() const override { return scope_; }
    void performContentAction(const vitrane::ui::ContentAction& action) const override
    {
        shared->contentActions.push_back(action.propertyName);
    }

    std::shared_ptr<Shared> shared;

private:
    vitrane::ui::ContentProviderConfiguration scope_;
};

// A picker node as a new one is made, its options the given nodes.
inline std::shared_ptr<vitrane::ui::ViewData> staticPicker(vitrane::ui::ViewDataList options)
{
    auto node = std::make_shared<vitrane::ui::ViewData>(vitrane::ui::ViewType::picker);
    node->child(0)->setViews(std::move(options));
    return node;
}

// A dynamic picker over the collection bound to "items".
inline std::shared_ptr<vitrane::ui::ViewData> dynamicPicker()
{
    auto node = std::make_shared<vitrane::ui::ViewData>(vitrane::ui::ViewType::picker);
    node->setPickerType(vitrane::ui::PickerViewType::dynamic);
    node->setContent("items");
    return node;
}

inline std::shared_ptr<vitrane::ui::ViewData> option(const std::string& name, const std::string& tagBinding = {})
{
    auto node = std::make_shared<vitrane::ui::ViewData>(vitrane::ui::ViewType::vstack);
    node->setName(name);
    node->setViewTagBinding(tagBinding);
    return node;
}

} // namespace pickers

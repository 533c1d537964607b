#include "viewengine/textviews/TextGeneratorViewManager.h"

#include <utility>

#include "viewengine/engine/Logger.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataText.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/PublishedValuesManager.h"
#include "viewengine/properties/TextGeneratorConfiguration.h"
#include "viewengine/text/StringOperations.h"
#include "viewengine/text/TextGeneratorPublisher.h"

namespace vitrane::ui {

namespace {

// The pieces of the text between the occurrences of the separator, empty ones kept; the whole
// text when the separator is empty.
std::vector<std::string> piecesBetween(const std::string& text, const std::string& separator)
{
    if (separator.empty())
        return {text};
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (auto at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
        pieces.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    pieces.push_back(text.substr(from));
    return pieces;
}

// A pattern that does not compile or runs out of time publishes nothing; the package is not
// wrong enough to stop the page, but whoever reads the log should see why nothing shows.
template <typename T> const T* succeeded(const foundation::Result<T, StringOperations::Error>& result)
{
    if (result.isSuccess())
        return &result.value();
    Logger::log(LogType::debug, "A text generator's pattern was not used: " + result.error());
    return nullptr;
}

} // namespace

TextGeneratorViewManager::TextGeneratorViewManager(
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : data_(std::move(data))
    , contentProvider_(std::move(contentProvider))
{
}

std::string TextGeneratorViewManager::publishedPropertyName() const
{
    auto name = configuration().publishedPropertyName;
    return name.empty() ? data_->statePropertyKey() : name;
}

TextGeneratorConfiguration TextGeneratorViewManager::configuration() const
{
    return resolvedValue(*this, &ViewData::textGeneratorConfiguration);
}

std::string TextGeneratorViewManager::inputText() const
{
    return formatTextValue(*data_, {}, *contentProvider_);
}

void TextGeneratorViewManager::generate(CompositeSettings& settings) const
{
    if (inputText().empty())
        return;
    const auto configured = configuration();
    switch (configured.operation) {
    case TextGeneratorOperation::none:
        return;
    case TextGeneratorOperation::split:
        if (configured.splitType == TextGeneratorSplitType::regex)
            splitByRegex(settings);
        else
            splitByCharacter(settings);
        return;
    case TextGeneratorOperation::regexMatch:
        if (configured.regexMatchType == TextGeneratorRegexMatchType::namedGroups)
            matchNamedGroups(settings);
        else
            matchAll(settings);
        return;
    }
}

std::string TextGeneratorViewManager::clearedInput(CompositeSettings& settings) const
{
    auto input = inputText();
    if (!input.empty())
        clearPublishedValues(settings);
    return input;
}

void TextGeneratorViewManager::splitByCharacter(CompositeSettings& settings) const
{
    const auto input = clearedInput(settings);
    if (input.empty())
        return;
    if (const auto pieces = piecesBetween(input, configuration().separator); !pieces.empty())
        publishCollection(pieces, settings);
}

void TextGeneratorViewManager::splitByRegex(CompositeSettings& settings) const
{
    publishMatches(settings, true);
}

void TextGeneratorViewManager::matchAll(CompositeSettings& settings) const
{
    publishMatches(settings, false);
}

void TextGeneratorViewManager::publishMatches(CompositeSettings& settings, bool between) const
{
    const auto input = clearedInput(settings);
    if (input.empty())
        return;
    const auto pattern = configuration().regex;
    const auto pieces
        = between ? StringOperations::split(input, pattern) : StringOperations::allMatches(input, pattern);
    if (const auto* found = succeeded(pieces); found && !found->empty())
        publishCollection(*found, settings);
}

void TextGeneratorViewManager::matchNamedGroups(CompositeSettings& settings) const
{
    const auto input = clearedInput(settings);
    if (input.empty())
        return;
    const auto configured = configuration();
    const auto captures = StringOperations::namedCaptures(
        input, configured.regex, configured.publishedGroups, configured.includeUnmatchedComponents);
    if (const auto* found = succeeded(captures); found && !found->empty())
        publishGroups(*found, settings);
}

void TextGeneratorViewManager::publishValue(
    const std::string& identifier, PublishedValue value, CompositeSettings& settings) const
{
    const PublishedValueDescriptor descriptor{
        PublishDestination::environment, identifier, identifier, std::move(value), data_->identifier().uuidString()};
    settings.publishedValuesManager().publish(
        descriptor, contentProvider_.get(), configuration().refreshViewsOnValueChange);
}

void TextGeneratorViewManager::publishCollection(
    const std::vector<std::string>& pieces, CompositeSettings& settings) const
{
    const auto identifier = publishedPropertyName() + ".collection";
    publishValue(identifier, ArrayPublishedValue{pieces}, settings);
    const auto& publisher = TextGeneratorPublisher::shared();
    publisher->setPublishedArray(identifier, pieces);
    publisher->send(data_->identifier(), identifier);
}

void TextGeneratorViewManager::publishGroups(
    const std::map<std::string, std::string>& groups, CompositeSettings& settings) const
{
    const auto name = publishedPropertyName();
    const auto& publisher = TextGeneratorPublisher::shared();
    for (const auto& [group, text] : groups) {
        const auto identifier = name + "." + group;
        publishValue(identifier, StringPublishedValue{text}, settings);
        publisher->setPublishedString(identifier, text);
        publisher->send(data_->identifier(), identifier);
    }
}

void TextGeneratorViewManager::clearPublishedValues(CompositeSettings& settings) const
{
    const auto found = settings.publishedValuesManager().publishedValues(publishedPropertyName() + ".");
    if (found.empty())
        return;
    const bool notify = configuration().refreshViewsOnValueChange;
    const auto& publisher = TextGeneratorPublisher::shared();
    for (auto descriptor : found) {
        if (descriptor.value.stringValue())
            descriptor.value = StringPublishedValue{};
        else if (descriptor.value.stringArrayValue())
            descriptor.value = ArrayPublishedValue{};
        settings.publishedValuesManager().publish(descriptor, contentProvider_.get(), notify);
        publisher->removePublishedString(descriptor.identifier);
        publisher->send(data_->identifier(), descriptor.identifier);
        publisher->removePublishedArray(descriptor.identifier);
        publisher->send(data_->identifier(), descriptor.identifier);
    }
}

} // namespace vitrane::ui

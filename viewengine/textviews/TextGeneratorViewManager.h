#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class PublishedValue;
struct TextGeneratorConfiguration;
class ViewData;

// Cuts a text-generator node's text apart as its configuration says and publishes the pieces as
// environment values of the page under "NAME.collection", "NAME.<group>" or "NAME.unmatched<n>",
// telling the node's followers through the shared text-generator publisher. Keeps no state: every
// operation reads the node (through its variations) anew. An operation that has text to work on
// first removes every value published under "NAME.", so a pattern that does not compile or runs
// out of time leaves the name without values; an empty text changes nothing.
class TextGeneratorViewManager {
public:
    TextGeneratorViewManager(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    const ViewData& data() const { return *data_; }
    const ContentProvider& contentProvider() const { return *contentProvider_; }

    // The configured name, else the node's state-property key.
    std::string publishedPropertyName() const;
    TextGeneratorConfiguration configuration() const;
    // The node's text with its tokens replaced, as a text view without state would show it.
    std::string inputText() const;

    void generate(CompositeSettings& settings) const;
    void splitByCharacter(CompositeSettings& settings) const;
    void splitByRegex(CompositeSettings& settings) const;
    void matchAll(CompositeSettings& settings) const;
    void matchNamedGroups(CompositeSettings& settings) const;

    void publishCollection(const std::vector<std::string>& pieces, CompositeSettings& settings) const;
    void publishGroups(const std::map<std::string, std::string>& groups, CompositeSettings& settings) const;
    // Empties every value whose identifier begins with "NAME." (also another generator's whose
    // name begins so) and tells the followers twice per value, as the two stores are emptied.
    void clearPublishedValues(CompositeSettings& settings) const;

private:
    // The input text when there is any, after clearing the earlier values; empty otherwise.
    std::string clearedInput(CompositeSettings& settings) const;
    // The pieces between the pattern's matches, or the matches, as the collection.
    void publishMatches(CompositeSettings& settings, bool between) const;
    // Stores the value in the page as an environment value sourced from the node.
    void publishValue(const std::string& identifier, PublishedValue value, CompositeSettings& settings) const;

    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
};

} // namespace vitrane::ui

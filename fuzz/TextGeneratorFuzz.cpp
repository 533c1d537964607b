// A text generator run on any package's settings: the first byte picks the operation (its two
// low bits: none, split at a separator, split by a pattern, all matches; bit 2 named groups
// instead of all matches; bit 3 the pieces between groups too), the first line is the pattern
// or separator, the second the group names to publish (split at ","), the rest the text.
// Whatever is published lies under the generator's name and is not empty; a run with text to
// work on removes the earlier values first, whatever the pattern does.
#include <string>
#include <utility>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/PublishedValuesManager.h"
#include "viewengine/properties/TextGeneratorConfiguration.h"
#include "viewengine/textviews/TextGeneratorViewManager.h"

namespace {

using namespace vitrane::ui;

std::vector<std::string> groupNames(std::string_view line)
{
    std::vector<std::string> names;
    while (!line.empty()) {
        const auto end = line.find(',');
        names.emplace_back(line.substr(0, end));
        line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const auto flags = input.byte();
    TextGeneratorConfiguration configuration;
    configuration.publishedPropertyName = "NAME";
    const std::string pattern(input.line());
    configuration.publishedGroups = groupNames(input.line());
    const std::string text(input.rest());
    switch (flags & 3) {
    case 0:
        break;
    case 1:
        configuration.operation = TextGeneratorOperation::split;
        configuration.separator = pattern;
        break;
    case 2:
        configuration.operation = TextGeneratorOperation::split;
        configuration.splitType = TextGeneratorSplitType::regex;
        configuration.regex = pattern;
        break;
    default:
        configuration.operation = TextGeneratorOperation::regexMatch;
        configuration.regex = pattern;
        if (flags & 4)
            configuration.regexMatchType = TextGeneratorRegexMatchType::namedGroups;
        configuration.includeUnmatchedComponents = (flags & 8) != 0;
        break;
    }

    auto node = std::make_shared<ViewData>(ViewType::textGenerator);
    node->setContent("input");
    node->setTextGeneratorConfiguration(configuration);
    testsupport::FixedContent content;
    content.texts = {{"input", text}};
    auto provider = testsupport::FixedContentProvider::make(std::move(content));
    auto settings = CompositeSettings::make();
    PublishedValueDescriptor earlier{
        PublishDestination::environment, "NAME.earlier", "NAME.earlier", StringPublishedValue{"earlier"}, "someone"};
    settings->publishedValuesManager().publish(earlier, nullptr, true);

    TextGeneratorViewManager(node, provider).generate(*settings);
    const auto& published = settings->publishedValuesManager().publishedValues();
    for (const auto& [identifier, descriptor] : published) {
        fuzz::check(identifier.starts_with("NAME."), "values lie under the generator's name");
        fuzz::check(!descriptor.value.isEmpty(), "no empty value is kept");
        if (identifier != earlier.identifier)
            fuzz::check(descriptor.sourceViewIdentifier == node->identifier().uuidString(), "sourced from the node");
    }
    if (configuration.operation == TextGeneratorOperation::none || text.empty())
        fuzz::check(published.size() == 1, "nothing to do leaves the values alone");
    else
        fuzz::check(!published.contains(earlier.identifier), "a run first clears the name");
    return 0;
}

// A component folder made from the input: its first line is "manifest.json", its second the
// properties file, the rest "viewData.json". Whatever reads is written to a folder of its own, read
// back with the same values, and written again to the same bytes.
#include <filesystem>

#include "content/components/Component.h"
#include "content/components/LocalPersistentComponentData.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzSupport.h"
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

namespace {

using vitrane::core::Component;

bool sameValues(Component& a, Component& b)
{
    return a.manifest == b.manifest && a.status == b.status && a.contentVersion == b.contentVersion
        && vitrane::core::sameSettingsValues(*a.settings, *b.settings) && a.quelmDsGroup == b.quelmDsGroup
        && a.componentIdentifiers == b.componentIdentifiers && a.containingPages == b.containingPages
        && a.duplicateOfComponent == b.duplicateOfComponent && a.encodedViewData() == b.encodedViewData()
        && fuzz::sameJSON(boost::json::value(a.properties()), boost::json::value(b.properties()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto texts = fuzz::RecordTexts::of(data, size);
    fuzz::ScratchFolder scratch("component-fuzz");
    if (scratch.path().empty())
        return 0;
    const auto written = fuzz::readAndWrite<Component>(scratch, "component", "qvcmp", texts);
    if (!written)
        return 0;
    auto& component = *written->read;
    fuzz::check(sameValues(component, *written->again), "a written component reads back equal");
    const auto second = scratch.path() / "second.qvcmp";
    fuzz::check(!written->again->write(second), "a component read back is written");
    fuzz::check(fuzz::sameRecordFiles(written->first, second), "writing again gives the same files");

    // A tree that decodes, written as the component encodes it (nodes without an identifier get
    // one), reads back as an equal component.
    const bool treeDecodes = component.decodedViewData() == component.decodedViewData();
    if (treeDecodes) {
        component.setDecodedViewData(component.decodedViewData());
        const auto third = scratch.path() / "third.qvcmp";
        fuzz::check(!component.write(third), "a component with its tree encoded is written");
        auto encoded = Component::read(scratch.path(), third);
        fuzz::check(encoded.isSuccess() && component.isEqual(*encoded.value(), false),
            "a component with its tree encoded reads back equal");
    }
    return 0;
}

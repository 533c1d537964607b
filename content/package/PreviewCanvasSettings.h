#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/backend/Country.h"
#include "foundation/coding/Codable.h"
#include "platform/reactive/ObservableObject.h"
#include "viewengine/device/PreviewDeviceProperties.h"

namespace vitrane::core {

// How the builder's canvas shows a package: preview device and orientation, zoom, whether the
// layers take clicks, and the canvas size. Saved with the package's local data; every field
// published.
class PreviewCanvasSettings : public platform::ObservableObject {
public:
    static constexpr std::int64_t defaultCanvasSide = 1024;

    PreviewCanvasSettings() = default;
    PreviewCanvasSettings(const PreviewCanvasSettings&) = delete;
    PreviewCanvasSettings& operator=(const PreviewCanvasSettings&) = delete;

    const ui::PreviewDeviceProperties& previewDevice() const { return previewDevice_.get(); }
    void setPreviewDevice(ui::PreviewDeviceProperties device) { previewDevice_.set(device); }
    platform::Published<ui::PreviewDeviceProperties>::Publisher previewDevicePublisher() const
    {
        return previewDevice_.publisher();
    }

    double zoomScale() const { return zoomScale_.get(); }
    void setZoomScale(double scale) { zoomScale_.set(scale); }
    platform::Published<double>::Publisher zoomScalePublisher() const { return zoomScale_.publisher(); }

    // Not saved: on again after every reading.
    bool layerInteraction() const { return layerInteraction_.get(); }
    void setLayerInteraction(bool on) { layerInteraction_.set(on); }
    platform::Published<bool>::Publisher layerInteractionPublisher() const { return layerInteraction_.publisher(); }

    std::int64_t canvasWidth() const { return canvasWidth_.get(); }
    void setCanvasWidth(std::int64_t width) { canvasWidth_.set(width); }
    platform::Published<std::int64_t>::Publisher canvasWidthPublisher() const { return canvasWidth_.publisher(); }

    std::int64_t canvasHeight() const { return canvasHeight_.get(); }
    void setCanvasHeight(std::int64_t height) { canvasHeight_.set(height); }
    platform::Published<std::int64_t>::Publisher canvasHeightPublisher() const { return canvasHeight_.publisher(); }

    // The saved fields (layer interaction aside).
    bool operator==(const PreviewCanvasSettings& other) const;

    // "previewDevice", "zoomScale", "canvasWidth" and "canvasHeight", each read on its own: a
    // missing or unreadable key keeps its initial value; only a value that is no object fails.
    static const foundation::coding::RecordCoding<PreviewCanvasSettings>& coding();

private:
    platform::Published<ui::PreviewDeviceProperties> previewDevice_{this};
    platform::Published<double> zoomScale_{this, 1.0};
    platform::Published<bool> layerInteraction_{this, true};
    platform::Published<std::int64_t> canvasWidth_{this, defaultCanvasSide};
    platform::Published<std::int64_t> canvasHeight_{this, defaultCanvasSide};
};

// What the builder's data inspector shows: one country (the package's store's country until the
// user picks another) and accessory part numbers. Not saved.
class DataInspectorFilter : public platform::ObservableObject {
public:
    DataInspectorFilter() = default;
    DataInspectorFilter(const DataInspectorFilter&) = delete;
    DataInspectorFilter& operator=(const DataInspectorFilter&) = delete;

    const Country& filteredCountries() const { return filteredCountries_.get(); }
    void setFilteredCountries(Country country) { filteredCountries_.set(std::move(country)); }
    platform::Published<Country>::Publisher filteredCountriesPublisher() const
    {
        return filteredCountries_.publisher();
    }

    const std::vector<std::string>& filteredAccessoryMPNs() const { return filteredAccessoryMPNs_.get(); }
    void setFilteredAccessoryMPNs(std::vector<std::string> partNumbers)
    {
        filteredAccessoryMPNs_.set(std::move(partNumbers));
    }
    platform::Published<std::vector<std::string>>::Publisher filteredAccessoryMPNsPublisher() const
    {
        return filteredAccessoryMPNs_.publisher();
    }

private:
    platform::Published<Country> filteredCountries_{this, Country::unitedStates()};
    platform::Published<std::vector<std::string>> filteredAccessoryMPNs_{this};
};

} // namespace vitrane::core

#pragma once

#include <string>

#include "platform/ui/description/Component.h"
#include "viewengine/graphics/QRCodeModel.h"

namespace vitrane::ui {

// A QR code drawn in the package's style: the modules and patterns on one canvas over a rounded
// background and border, with an optional symbol in the middle. A model whose text could not be
// encoded shows a warning symbol instead.
class QRCodeView final : public platform::ui::Component {
public:
    explicit QRCodeView(QRCodeModel model);

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "QRCodeView"; }

    const QRCodeModel& model() const { return model_; }

private:
    platform::ui::View codeLayers() const;
    platform::ui::View modulesCanvas() const;
    platform::ui::View embeddedSymbol() const;

    QRCodeModel model_;
};

} // namespace vitrane::ui

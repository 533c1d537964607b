#include "platform/ui/graphics/Transition.h"

namespace platform::ui {

struct Transition::Parts {
    Transition first;
    Transition second;
};

const Transition* Transition::first() const
{
    return parts_ ? &parts_->first : nullptr;
}

const Transition* Transition::second() const
{
    return parts_ ? &parts_->second : nullptr;
}

Transition Transition::move(Edge edge)
{
    Transition transition(Kind::move);
    transition.edge_ = edge;
    return transition;
}

Transition Transition::offset(double x, double y)
{
    Transition transition(Kind::offset);
    transition.offset_ = {x, y};
    return transition;
}

Transition Transition::scale(double factor, UnitPoint anchor)
{
    Transition transition(Kind::scale);
    transition.scale_ = factor;
    transition.anchor_ = anchor;
    return transition;
}

Transition Transition::asymmetric(Transition insertion, Transition removal)
{
    Transition transition(Kind::asymmetric);
    transition.parts_ = std::make_shared<const Parts>(Parts{std::move(insertion), std::move(removal)});
    return transition;
}

Transition Transition::combined(Transition other) const
{
    Transition transition(Kind::combined);
    transition.parts_ = std::make_shared<const Parts>(Parts{*this, std::move(other)});
    return transition;
}

Transition Transition::animation(std::optional<Animation> animation) const
{
    Transition transition = *this;
    transition.animation_ = std::move(animation);
    return transition;
}

bool operator==(const Transition& a, const Transition& b)
{
    if (a.kind_ != b.kind_ || a.animation_ != b.animation_)
        return false;
    switch (a.kind_) {
    case Transition::Kind::identity:
    case Transition::Kind::opacity:
    case Transition::Kind::slide:
        return true;
    case Transition::Kind::move:
        return a.edge_ == b.edge_;
    case Transition::Kind::offset:
        return a.offset_ == b.offset_;
    case Transition::Kind::scale:
        return a.scale_ == b.scale_ && a.anchor_ == b.anchor_;
    case Transition::Kind::asymmetric:
    case Transition::Kind::combined:
        return a.parts_ == b.parts_ || (a.parts_->first == b.parts_->first && a.parts_->second == b.parts_->second);
    }
    return false;
}

TransitionEffect Transition::effect(bool insertion, double amount, Size size, bool rightToLeft) const
{
    TransitionEffect effect;
    auto moveTo = [&](Edge edge) {
        double sign = rightToLeft ? -1 : 1;
        switch (edge) {
        case Edge::top:
            effect.translation.y -= size.height * amount;
            break;
        case Edge::bottom:
            effect.translation.y += size.height * amount;
            break;
        case Edge::leading:
            effect.translation.x -= sign * size.width * amount;
            break;
        case Edge::trailing:
            effect.translation.x += sign * size.width * amount;
            break;
        }
    };
    switch (kind_) {
    case Kind::identity:
        break;
    case Kind::move:
        moveTo(edge_);
        break;
    case Kind::slide:
        moveTo(insertion ? Edge::leading : Edge::trailing);
        break;
    case Kind::offset:
        effect.translation = {offset_.x * amount, offset_.y * amount};
        break;
    case Kind::opacity:
        effect.opacity = 1 - amount;
        break;
    case Kind::scale:
        effect.scaleX = effect.scaleY = 1 + (scale_ - 1) * amount;
        effect.anchor = anchor_;
        break;
    case Kind::asymmetric:
        return (insertion ? parts_->first : parts_->second).effect(insertion, amount, size, rightToLeft);
    case Kind::combined: {
        TransitionEffect a = parts_->first.effect(insertion, amount, size, rightToLeft);
        TransitionEffect b = parts_->second.effect(insertion, amount, size, rightToLeft);
        effect.opacity = a.opacity * b.opacity;
        effect.scaleX = a.scaleX * b.scaleX;
        effect.scaleY = a.scaleY * b.scaleY;
        effect.anchor = a.scaleX != 1 || a.scaleY != 1 ? a.anchor : b.anchor;
        effect.translation = a.translation + b.translation;
        break;
    }
    }
    return effect;
}

bool Transition::changesNothing(bool insertion) const
{
    switch (kind_) {
    case Kind::identity:
        return true;
    case Kind::asymmetric:
        return (insertion ? parts_->first : parts_->second).changesNothing(insertion);
    case Kind::combined:
        return parts_->first.changesNothing(insertion) && parts_->second.changesNothing(insertion);
    case Kind::scale:
        return scale_ == 1;
    case Kind::offset:
        return offset_ == Point{};
    default:
        return false;
    }
}

std::optional<std::optional<Animation>> Transition::attachedAnimation(bool insertion) const
{
    if (animation_) {
        return animation_;
    }
    if (kind_ == Kind::asymmetric) {
        return (insertion ? parts_->first : parts_->second).attachedAnimation(insertion);
    }
    if (kind_ == Kind::combined) {
        if (auto first = parts_->first.attachedAnimation(insertion)) {
            return first;
        }
        return parts_->second.attachedAnimation(insertion);
    }
    return std::nullopt;
}

std::string toString(Edge edge)
{
    switch (edge) {
    case Edge::top:
        return "top";
    case Edge::leading:
        return "leading";
    case Edge::bottom:
        return "bottom";
    case Edge::trailing:
        return "trailing";
    }
    return "bottom";
}

std::string Transition::description() const
{
    std::string text;
    switch (kind_) {
    case Kind::identity:
        text = "identity";
        break;
    case Kind::move:
        text = "move(edge: " + toString(edge_) + ")";
        break;
    case Kind::offset:
        text = "offset(x: " + formatNumber(offset_.x) + ", y: " + formatNumber(offset_.y) + ")";
        break;
    case Kind::opacity:
        text = "opacity";
        break;
    case Kind::scale:
        text = "scale(" + formatNumber(scale_) + ", anchor: " + anchor_.description() + ")";
        break;
    case Kind::slide:
        text = "slide";
        break;
    case Kind::asymmetric:
        text = "asymmetric(insertion: " + parts_->first.description() + ", removal: " + parts_->second.description()
            + ")";
        break;
    case Kind::combined:
        text = parts_->first.description() + ".combined(with: " + parts_->second.description() + ")";
        break;
    }
    if (animation_)
        text += ".animation(" + (*animation_ ? (*animation_)->description() : std::string("none")) + ")";
    return text;
}

} // namespace platform::ui

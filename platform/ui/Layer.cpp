/*
 * Layers form a tree in which each layer owns its sublayers through shared pointers and points
 * back to its superlayer with a raw pointer. Adding or inserting first detaches the layer from any
 * previous parent, and a destroyed layer clears its children's back pointers.
 */
#include <velk/ui/Layer.hpp>

#include <algorithm>

namespace velk::ui {

Layer::~Layer() {
    // Sublayers still held elsewhere no longer point at this layer.
    for (auto& layer : sublayers_) layer->superlayer_ = nullptr;
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) {
    // A null layer or the layer itself is ignored.
    if (!layer || layer.get() == this) return;
    layer->removeFromSuperlayer();
    layer->superlayer_ = this;
    sublayers_.push_back(std::move(layer));
}

void Layer::insertSublayer(std::shared_ptr<Layer> layer, std::size_t index) {
    if (!layer || layer.get() == this) return;
    layer->removeFromSuperlayer();
    layer->superlayer_ = this;
    // The index is clamped, so any index past the end appends.
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(std::min(index, sublayers_.size())),
                      std::move(layer));
}

void Layer::removeFromSuperlayer() {
    if (!superlayer_) return;
    auto& siblings = superlayer_->sublayers_;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](const auto& l) { return l.get() == this; }),
                   siblings.end());
    superlayer_ = nullptr;
}

void Layer::draw(gfx::Canvas&, const gfx::Rect&) const {}

bool Layer::isAnimating() const {
    if (mask && mask->isAnimating()) return true;
    return std::any_of(sublayers_.begin(), sublayers_.end(), [](const auto& layer) { return layer->isAnimating(); });
}

gfx::CornerRadii Layer::cornerRadii() const {
    // Results are ordered top-left, top-right, bottom-right, bottom-left. For top corners only
    // with a radius of 10, that gives {10, 10, 0, 0}.
    auto pick = [this](unsigned corner) { return (maskedCorners & corner) ? cornerRadius : 0.0; };
    return {pick(kMinXMinYCorner), pick(kMaxXMinYCorner), pick(kMaxXMaxYCorner), pick(kMinXMaxYCorner)};
}

}  // namespace velk::ui

// The parts of the controls and forms both window backends share: aligning,
// anchoring, the designed sizes, the up-down's position and the forms'
// posted messages reaching WindowProc.
#include <algorithm>
#include <iterator>

#include "platform/vcl/Application.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Form.h"

namespace vcl {

void TControl::SetAlign(TAlign align) {
    if (parent_) {
        std::erase(parent_->aligned_, this);
        if (align != TAlign::None) parent_->aligned_.push_back(this);
    }
    align_ = align;
    if (parent_) parent_->Realign();
}

void TControl::SetAnchors(TAnchors anchors) {
    anchors_ = anchors;
    std::copy(std::begin(setBounds_), std::end(setBounds_), std::begin(designBounds_));
    if (!parent_) return;
    parent_->DesignSize(parentDesign_[0], parentDesign_[1]);
    std::erase(parent_->anchored_, this);
    parent_->anchored_.push_back(this);
}

void TWinControl::DesignSize(int& width, int& height) const {
    // The bounds it was given, not what aligning made of them before the window shows.
    width = setBounds_[2];
    height = setBounds_[3];
}

void TWinControl::SetPadding(int left, int top, int right, int bottom) {
    padding_[0] = Scaled(left);
    padding_[1] = Scaled(top);
    padding_[2] = Scaled(right);
    padding_[3] = Scaled(bottom);
    Realign();
}

void TUpDown::SetRange(int min, int max) {
    min_ = min;
    max_ = max;
    position_ = std::clamp(position_, min_, max_);
}

void TUpDown::SetPosition(int position) {
    position_ = std::clamp(position, min_, max_);
}

void TUpDown::Click(TUDBtnType button) {
    SetPosition(position_ + (button == TUDBtnType::Next ? 1 : -1));
    if (OnClick) Application().Guard([&] { OnClick(button); });
}

void TForm::SetClientSize(int width, int height) {
    designWidth_ = width;
    designHeight_ = height;
    ApplyClientSize();
}

void TForm::SetBorderStyle(TBorderStyle style) {
    borderStyle_ = style;
    if (designWidth_ > 0) ApplyClientSize();
}

void TForm::Dispatch(TMessage& message) {
    if (WindowProc) Application().Guard([&] { WindowProc(message); });
}

}  // namespace vcl

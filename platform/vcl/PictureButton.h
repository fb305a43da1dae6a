// A push button that can draw its picture below its text (the toolkit's
// own button puts it beside the text). Internal to the layer.
#pragma once

#include <QPushButton>

namespace vcl {

// The property that marks a form's cancel button (it takes Escape).
inline constexpr char kCancelProperty[] = "vclCancel";

class PictureButton : public QPushButton {
  public:
    using QPushButton::QPushButton;
    void SetPictureBelowText(bool below);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool below_ = false;
};

}  // namespace vcl

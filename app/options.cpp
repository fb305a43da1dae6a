/*
 * Builds the options window, fills it from the stored settings and writes them back when it is
 * destroyed. The check boxes are reached only through switchBoxes, indexed in step with
 * kExtractSwitches, so captions, settings keys and ExtractOptions fields all follow one order.
 * ShowModal notes the style before and after the dialog and tells the main window only about a
 * change. Switches reads the boxes as they stand, whenever a job asks.
 */
#include "app/options.h"

#include <algorithm>

#include "app/VCLRegister.h"
#include "app/main.h"
#include "platform/vcl/Application.h"

TOptionsForm* OptionsForm = nullptr;

// Entry n must be the box for kExtractSwitches[n]: reordering one without the other mixes
// captions, stored keys and switches.
const std::array<vcl::TCheckBox TOptionsForm::*, kExtractSwitchCount> TOptionsForm::switchBoxes = {
    &TOptionsForm::CB1, &TOptionsForm::CB2,  &TOptionsForm::CB3, &TOptionsForm::CB4,
    &TOptionsForm::CB5, &TOptionsForm::CB6,  &TOptionsForm::CB7, &TOptionsForm::CB8,
    &TOptionsForm::CB9, &TOptionsForm::CB10,
};

TOptionsForm::TOptionsForm()
    : GroupBox(this),
      CB1(&GroupBox),
      CB2(&GroupBox),
      CB3(&GroupBox),
      CB4(&GroupBox),
      CB5(&GroupBox),
      CB6(&GroupBox),
      CB7(&GroupBox),
      CB8(&GroupBox),
      CB9(&GroupBox),
      CB10(&GroupBox),
      Panel1(this),
      RadioGroup(&Panel1),
      CloseButton(&Panel1),
      NotKeptLabel(&Panel1) {
    OptionsForm = this;
    SetBorderStyle(vcl::TBorderStyle::Single);
    SetPosition(vcl::TPosition::MainFormCenter);
    SetFont(u"Tahoma", 8);
    SetClientSize(472, 281);
    SetPadding(8, 8, 8, 8);
    GroupBox.SetBounds(8, 8, 329, 265);
    GroupBox.SetAlign(vcl::TAlign::Left);
    for (size_t n = 0; n < kExtractSwitchCount; ++n) {
        vcl::TCheckBox& box = this->*switchBoxes[n];
        // Boxes sit 23 pixels apart, so the tenth (n = 9) is at 24 + 207 = 231.
        box.SetBounds(19, 24 + 23 * static_cast<int>(n), 370, 17);
        box.SetChecked(true);
    }
    Panel1.SetBounds(337, 8, 127, 265);
    Panel1.SetAlign(vcl::TAlign::Client);
    Panel1.SetPadding(8, 0, 0, 0);
    RadioGroup.SetBounds(8, 0, 119, 130);
    RadioGroup.SetAlign(vcl::TAlign::Top);
    RadioGroup.OnClick = [this] { RadioGroupClick(); };
    // Escape or Enter closes the window as its close button does.
    CloseButton.SetBounds(19, 237, 100, 28);
    CloseButton.SetAnchors({false, false, true, true});
    CloseButton.SetDefault(true);
    CloseButton.SetCancel(true);
    CloseButton.OnClick = [this] { Close(); };
    NotKeptLabel.SetBounds(16, 138, 110, 70);

    SetCaption(u"Options");
    GroupBox.SetCaption(u"Put following data (if available) in the resulting MPG file(s):");
    for (size_t n = 0; n < kExtractSwitchCount; ++n)
        (this->*switchBoxes[n]).SetCaption(kExtractSwitches[n].caption);
    RadioGroup.SetCaption(u"GUI Style:");
    RadioGroup.SetItems({u"&Auto", u"&Light", u"&Dark", u"&Windows"});
    CloseButton.SetCaption(u"&Close");
    NotKeptLabel.SetCaption(u"The settings file\ncannot be written:\nchanges will not\nbe kept");

    VCLRegister store(u"Packwright", true);
    for (size_t n = 0; n < kExtractSwitchCount; ++n)
        (this->*switchBoxes[n]).SetChecked(store.ReadBool(kExtractSwitches[n].settingsKey, true));
    // A stored value outside the radio items is pulled back into range: 7 becomes 3, the last
    // item, and -5 becomes -1.
    RadioGroup.SetItemIndex(std::clamp(store.ReadInteger(u"Style", 0), -1, 3));
    NotKeptLabel.SetVisible(!VCLRegister::ChangesKept());
}

TOptionsForm::~TOptionsForm() {
    VCLRegister store(u"Packwright", true);
    for (size_t n = 0; n < kExtractSwitchCount; ++n)
        store.WriteBool(kExtractSwitches[n].settingsKey, (this->*switchBoxes[n]).Checked());
    store.WriteInteger(u"Style", RadioGroup.ItemIndex());
    // Clears the global only if it still points here, so a newer options window stays reachable.
    if (OptionsForm == this) OptionsForm = nullptr;
}

vcl::TModalResult TOptionsForm::ShowModal() {
    // Checked on every showing, since whether settings can be stored may change between showings.
    NotKeptLabel.SetVisible(!VCLRegister::ChangesKept());
    const int before = RadioGroup.ItemIndex();
    const vcl::TModalResult result = vcl::TForm::ShowModal();
    const int after = RadioGroup.ItemIndex();
    if (after != before) {
        if (vcl::TForm* mainForm = vcl::Application().MainForm())
            mainForm->PostMessage(kStyleMessage,
                                  static_cast<uintptr_t>(static_cast<intptr_t>(after)), 0);
    }
    return result;
}

ExtractOptions TOptionsForm::Switches() const {
    ExtractOptions switches;
    for (size_t n = 0; n < kExtractSwitchCount; ++n)
        switches.*kExtractSwitches[n].field = (this->*switchBoxes[n]).Checked();
    return switches;
}

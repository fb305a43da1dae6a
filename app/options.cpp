#include "app/options.h"

#include <algorithm>

#include "app/VCLRegister.h"
#include "app/main.h"
#include "platform/vcl/Application.h"

TOptionsForm* OptionsForm = nullptr;

const TOptionsForm::Row TOptionsForm::rows[9] = {
    {&TOptionsForm::CB1, u"Pack Headers", u"Extract.PackHeaders", &ExtractOptions::PackHeaders},
    {&TOptionsForm::CB2, u"System Headers", u"Extract.SystemHeaders",
     &ExtractOptions::SystemHeaders},
    {&TOptionsForm::CB3, u"Program Stream Map Packets", u"Extract.ProgramStreamMapPackets",
     &ExtractOptions::ProgramStreamMapPackets},
    {&TOptionsForm::CB4, u"Video Packets", u"Extract.VideoPackets", &ExtractOptions::VideoPackets},
    {&TOptionsForm::CB5, u"Audio Packets", u"Extract.AudioPackets", &ExtractOptions::AudioPackets},
    {&TOptionsForm::CB6, u"Data Packets", u"Extract.DataPackets", &ExtractOptions::DataPackets},
    {&TOptionsForm::CB7, u"Padding Packets", u"Extract.PaddingPackets",
     &ExtractOptions::PaddingPackets},
    {&TOptionsForm::CB8, u"Private Stream1 Packets", u"Extract.PrivateStream1Packets",
     &ExtractOptions::PrivateStream1Packets},
    {&TOptionsForm::CB9, u"Private Stream2 Packets", u"Extract.PrivateStream2Packets",
     &ExtractOptions::PrivateStream2Packets},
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
      Panel1(this),
      RadioGroup(&Panel1) {
    OptionsForm = this;
    SetBorderStyle(vcl::TBorderStyle::Single);
    SetPosition(vcl::TPosition::MainFormCenter);
    SetFont(u"Tahoma", 8);
    SetClientSize(456, 242);
    GroupBox.SetBounds(0, 0, 337, 242);
    GroupBox.SetAlign(vcl::TAlign::Left);
    for (int n = 1; n <= 9; ++n) {
        vcl::TCheckBox& box = this->*rows[n - 1].box;
        box.SetBounds(19, 24 + 23 * (n - 1), 370, 17);
        box.SetChecked(true);
    }
    Panel1.SetBounds(337, 0, 119, 242);
    Panel1.SetAlign(vcl::TAlign::Client);
    RadioGroup.SetBounds(0, 0, 119, 110);
    RadioGroup.SetAlign(vcl::TAlign::Top);
    RadioGroup.OnClick = [this] { RadioGroupClick(); };

    SetCaption(u"Options");
    GroupBox.SetCaption(u"Put following data (if available) in the resulting MPG file(s):");
    for (const Row& row : rows)
        (this->*row.box).SetCaption(row.caption);
    RadioGroup.SetCaption(u"GUI Style:");
    RadioGroup.SetItems({u"Auto", u"Light", u"Dark", u"Windows"});

    VCLRegister store(u"Packwright", true);
    for (const Row& row : rows)
        (this->*row.box).SetChecked(store.ReadBool(row.valueName, true));
    RadioGroup.SetItemIndex(std::clamp(store.ReadInteger(u"Style", 0), -1, 3));
}

TOptionsForm::~TOptionsForm() {
    VCLRegister store(u"Packwright", true);
    for (const Row& row : rows)
        store.WriteBool(row.valueName, (this->*row.box).Checked());
    store.WriteInteger(u"Style", RadioGroup.ItemIndex());
    if (OptionsForm == this) OptionsForm = nullptr;
}

vcl::TModalResult TOptionsForm::ShowModal() {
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
    for (const Row& row : rows)
        switches.*row.field = (this->*row.box).Checked();
    return switches;
}

// TOptionsForm: which packet kinds go into the output files and whether gaps
// are closed where clocks restart (one check box per switch, read by each job
// when it starts) and the visual style. Created once at start-up from the
// stored settings, shown modally as often as the user
// likes, and stores its choices when destroyed at program exit. A change of
// the style is posted to the main window when this window closes, so it is
// applied after the window has gone.
#pragma once

#include <array>

#include "analyzer/ExtractOptions.h"
#include "analyzer/ExtractSwitches.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Form.h"

class TOptionsForm : public vcl::TForm {
  public:
    TOptionsForm();
    ~TOptionsForm() override;

    vcl::TGroupBox GroupBox;
    vcl::TCheckBox CB1;
    vcl::TCheckBox CB2;
    vcl::TCheckBox CB3;
    vcl::TCheckBox CB4;
    vcl::TCheckBox CB5;
    vcl::TCheckBox CB6;
    vcl::TCheckBox CB7;
    vcl::TCheckBox CB8;
    vcl::TCheckBox CB9;
    vcl::TCheckBox CB10;  // the join mode, under the nine packet kinds
    vcl::TPanel Panel1;
    vcl::TRadioGroup RadioGroup;
    vcl::TButton CloseButton;
    // Shown while the settings cannot be stored.
    vcl::TLabel NotKeptLabel;

    // Posts the style message to the main window when the style changed.
    vcl::TModalResult ShowModal() override;
    void RadioGroupClick() {}

    // The switches as the check boxes show them now.
    ExtractOptions Switches() const;

  private:
    // The check box of each switch, in the order of kExtractSwitches.
    static const std::array<vcl::TCheckBox TOptionsForm::*, kExtractSwitchCount> switchBoxes;
};

extern TOptionsForm* OptionsForm;

// TMainForm: the program's window. The user picks input files, checks the
// suggested output names, may join the inputs into one output, and presses
// one big button that converts (and, pressed again, aborts). The window
// also runs its command line, hosts the menu, keeps the last input folder,
// shows unexpected errors in its status bar and applies a new visual style
// when the options window asks for it.
//
// It is the conversion job's host: the job runs inside ConvertButtonClick
// on the user-interface thread and lets pending events run, so a second
// press arrives as an abort request. Created first (it becomes the main
// form and makes the application object); lives until the program ends.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/MyApplication.h"
#include "job/ConversionHost.h"
#include "job/ConversionJob.h"
#include "job/FileLists.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/VclException.h"

// The message the options window posts when the style changed.
inline constexpr uint32_t kStyleMessage = vcl::WM_USER + 1;

class TMainForm : public vcl::TForm, public ConversionHost {
  public:
    // arguments: the command line after the program name.
    explicit TMainForm(const std::vector<XString>& arguments = {});
    ~TMainForm() override;

    vcl::TButton OpenFileButton;
    vcl::TEdit OpenFileEdit;
    vcl::TButton SortFileButton;
    vcl::TLabel SaveFileLabel;
    vcl::TCheckBox CheckBox;
    vcl::TEdit SaveFileEdit;
    vcl::TButton SaveFileButton;
    vcl::TButton ConvertButton;
    vcl::TProgressBar ProgressBar;
    vcl::TStatusBar StatusBar;
    vcl::TOpenDialog OpenDialog;
    vcl::TSaveDialog SaveDialog;
    vcl::TImageList VirtualImageList;
    vcl::TMainMenu MainMenu;
    vcl::TMenuItem& F;
    vcl::TMenuItem& OF;
    vcl::TMenuItem& EX;
    vcl::TMenuItem& O;
    vcl::TMenuItem& O1;
    vcl::TMenuItem& H;
    vcl::TMenuItem& A;
    vcl::TMenuItem& I;
    vcl::TMenuItem& C;

    void SetBusy(bool busy);
    void SetInputs(const XString& list);

    // The lists as the two fields and the check box hold them.
    FileLists Lists() const;
    int32_t InputCount() const { return Lists().InputCount(); }
    XString InputName(int32_t i) const { return Lists().InputName(i); }
    int32_t OutputCount() const { return Lists().OutputCount(); }
    XString OutputName(int32_t i) const { return Lists().OutputName(i); }

    void OpenFileButtonClick();
    void OFClick() { OpenFileButtonClick(); }
    void OpenFileEditChange();
    void OpenFileEditClick() {}
    void SaveFileButtonClick();
    void CheckBoxClick();
    void SortFileButtonClick();
    void ConvertButtonClick();
    void EXClick();
    void O1Click();
    void AClick();
    void IClick();
    void CClick();
    void ApplicationEventsException(const vcl::Exception& e);
    void FormClose(vcl::TCloseAction& action);
    void ApplicationIdle();
    void MainWindowProc(vcl::TMessage& message);

    bool AskBeforeOverwrite() const { return askBeforeOverwrite; }
    bool OverwriteAnswer() const { return overwriteAnswer; }
    bool Busy() const { return ConvertButton.Tag != 0; }
    // How the last job ended; nothing before the first.
    std::optional<ConversionOutcome> LastOutcome() const { return lastOutcome; }
    // True when the window was closed by the "c" switch (an unattended run).
    bool ClosedBySwitch() const { return closedBySwitch; }
    // Ctrl+C, SIGTERM or SIGHUP: a running job is aborted as by the Abort button, then the
    // window closes.
    void StopBySignal();
    bool StoppedBySignal() const { return stoppedBySignal; }

    // ConversionHost
    void SetStatusText(const XString& text) override;
    void SetProgressBar(ProgressState state, uint32_t position, uint32_t maximum) override;
    void SetProgressAmount(ProgressState state, uint64_t bytes) override;
    void ShowWarning(const XString& caption, const XString& text) override;
    bool AskYesNo(const XString& caption, const XString& text) override;
    bool AskOverwrite(const XString& caption, const XString& text, int32_t othersLeft,
                      bool& forTheRest) override;
    void ProcessMessages() override;
    bool TakeAbortRequest() override;
    ExtractOptions Switches() override;

  private:
    void SetTexts();
    void BuildMenu();
    void PlaceControls();
    void ConnectHandlers();
    void ReadSettings();
    void RunCommandLine(const std::vector<XString>& arguments);
    void ResetProgressDisplay();
    // "input file not found: NAME" for the first input that does not exist, else empty.
    XString MissingInputText() const;
    // The status at a job's end: how it ended and how many outputs were written and kept.
    void ShowSummary(ConversionOutcome outcome, const ConversionSummary& summary);
    void FilesDropped(const XString& files);
    // Opens a web page; says so in the status bar when no browser starts.
    void OpenLink(const XString& url);
    // Whether a drag may drop files now; says why not in the status bar.
    bool DropAllowed();
    // SetBusy; idle with resetProgress false keeps the end of a job on show.
    void SetBusyState(bool busy, bool resetProgress);

    XString convertCaption = u"&Convert to MPG";
    XString abortCaption = u"&Abort";
    bool abortRequested = false;
    bool runOnIdle = false;
    bool closeOnIdle = false;
    bool askBeforeOverwrite = true;
    bool overwriteAnswer = true;
    bool closedBySwitch = false;
    bool stoppedBySignal = false;
    XString installPath;
    std::optional<ConversionOutcome> lastOutcome;
    TWndMethod savedWindowProc;
    std::unique_ptr<MyVCLApplication> application;
};

extern TMainForm* MainForm;

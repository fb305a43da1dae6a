/*
 * Runs the main window. Inputs arrive from the open dialog, dropped files, the command line or the
 * order window. Outputs are proposed from them, and Convert runs a conversion job. The job runs
 * synchronously inside ConvertButtonClick and calls back through the ConversionHost methods for
 * status, progress, questions and abort polling, which is why those methods process messages.
 * ConvertButton.Tag tells the abort state (1) from the convert state (0). Settings are read in the
 * constructor and written on close. Command-line switches only set flags, and the idle handler
 * acts on them once the window runs.
 */
#include "app/main.h"

#include <utility>

#include "BuildInfo.h"
#include "app/CommandLine.h"
#include "app/Sort.h"
#include "app/VCLRegister.h"
#include "app/options.h"
#include "foundation/Logger.h"
#include "platform/shell/Desktop.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/MessageBox.h"
#include "streams/NamePrefixes.h"
#include "streams/PathAttributes.h"

// Set by the constructor and cleared by the destructor only while it still points to that window.
TMainForm* MainForm = nullptr;

namespace {

const char16_t kInputFilter[] =
    u"VOB, VRO|*.VOB;*.VRO|VOB|*.VOB|VRO|*.VRO|MPG|*.MPG|VCD DAT|*.DAT|All|*.*";
const char16_t kReadyText[] = u"Ready when you are. Start with selecting a VOB or VRO file";
const char16_t kNoDropWhileBusyText[] =
    u"Files cannot be dropped while a conversion runs: wait for it to end or abort it";
const char16_t kWaitingForAnswerText[] = u"Waiting for your answer: the output file exists";
const char16_t kCheckOutputText[] = u"Check if the output file is correct (I added \".mpg\")";

// False for an empty name, for a path whose attributes cannot be read, and for a folder.
bool FileExists(const XString& name) {
    if (name.empty()) return false;
    const uint32_t attributes = GetPathAttributes(name);
    return attributes != PathAttribute::kInvalid && (attributes & PathAttribute::kDirectory) == 0;
}

XString FolderOf(const XString& name) {
    XString folder = name;
    folder.RemoveFileName();
    return folder;
}

// Builds the bar-separated list the fields use, so {"a", "b"} gives "a|b".
XString JoinFiles(const std::vector<XString>& files) {
    XString joined;
    for (const XString& file : files) {
        if (!joined.empty()) joined += u'|';
        joined += file;
    }
    return joined;
}

// A page below the product's web site.
XString SitePage(const char* site, const char16_t* page) {
    // Trailing slashes are removed because the page starts with one, so a site ending in "/"
    // joined with "/bmc/" has no doubled slash.
    XString url = XString::FromUtf8(site);
    while (url.EndsWith(u"/"))
        url.Erase(url.length() - 1);
    return url + page;
}

// Every state other than error and paused, the "none" state included, shows as a normal bar.
vcl::TProgressBarState BarState(ProgressState state) {
    switch (state) {
        case kProgressError:
            return vcl::TProgressBarState::Error;
        case kProgressPaused:
            return vcl::TProgressBarState::Paused;
        default:
            return vcl::TProgressBarState::Normal;
    }
}

}  // namespace

// Settings are read before the command line runs, so a command-line input overrides the stored
// open folder through SetInputs. SetBusy(false) comes after the command line, so the Convert
// button reflects the inputs given there.
TMainForm::TMainForm(const std::vector<XString>& arguments)
    : OpenFileButton(this),
      OpenFileEdit(this),
      SortFileButton(this),
      SaveFileLabel(this),
      CheckBox(this),
      SaveFileEdit(this),
      SaveFileButton(this),
      ConvertButton(this),
      ProgressBar(this),
      StatusBar(this),
      OpenDialog(this),
      SaveDialog(this),
      MainMenu(*this),
      F(MainMenu.Add(u"F")),
      OF(F.Add(u"OF")),
      EX(F.Add(u"EX")),
      O(MainMenu.Add(u"O")),
      O1(O.Add(u"O1")),
      H(MainMenu.Add(u"H")),
      A(H.Add(u"A")),
      I(H.Add(u"I")),
      C(H.Add(u"C")) {
    MainForm = this;
    PlaceControls();
    BuildMenu();
    SetTexts();
    ConnectHandlers();
    ReadSettings();

    // The old window procedure is kept so MainWindowProc can pass on every message it does not
    // handle itself.
    savedWindowProc = std::move(WindowProc);
    WindowProc = [this](vcl::TMessage& message) { MainWindowProc(message); };

    // Created after ReadSettings because it needs installPath.
    application = std::make_unique<MyVCLApplication>(ExecutablePath(), vcl::Application().Title(),
                                                     this, installPath);
    vcl::Application().OnException = [this](const vcl::Exception& e) {
        ApplicationEventsException(e);
    };
    vcl::Application().SetOnIdle([this] { ApplicationIdle(); });

    RunCommandLine(arguments);
    SetBusy(false);
    abortRequested = false;
    if (OpenFileEdit.Text().empty()) StatusBar.SetSimpleText(kReadyText);
    Taskbar().EnableTaskbarProgress(true);
}

TMainForm::~TMainForm() {
    // The application handlers are detached first, so neither can call into a window that is being
    // destroyed.
    vcl::Application().SetOnIdle(nullptr);
    vcl::Application().OnException = nullptr;
    Taskbar().EnableTaskbarProgress(false);
    if (MainForm == this) MainForm = nullptr;
}

void TMainForm::PlaceControls() {
    SetBorderStyle(vcl::TBorderStyle::Sizeable);
    SetPosition(vcl::TPosition::ScreenCenter);
    SetFont(u"Tahoma", 8);
    SetClientSize(637, 326);
    OpenFileButton.SetBounds(24, 16, 177, 33);
    OpenFileEdit.SetBounds(24, 55, 545, 21);
    SortFileButton.SetBounds(575, 55, 33, 21);
    SaveFileLabel.SetBounds(24, 106, 65, 13);
    CheckBox.SetBounds(304, 105, 304, 17);
    SaveFileEdit.SetBounds(24, 136, 545, 21);
    SaveFileButton.SetBounds(575, 136, 33, 21);
    ConvertButton.SetBounds(24, 184, 585, 74);
    ProgressBar.SetBounds(24, 280, 585, 17);
    StatusBar.SetBounds(0, 307, 637, 19);
    StatusBar.SetAlign(vcl::TAlign::Bottom);
    // Replaced by the scale divisor on every SetProgressBar call.
    ProgressBar.Tag = 1;
    // Wider or taller, the fields, the big button and the bar take the room.
    const vcl::TAnchors stretch{true, true, true, false};
    const vcl::TAnchors right{false, true, true, false};
    OpenFileEdit.SetAnchors(stretch);
    SortFileButton.SetAnchors(right);
    SaveFileEdit.SetAnchors(stretch);
    SaveFileButton.SetAnchors(right);
    ConvertButton.SetAnchors({true, true, true, true});
    ProgressBar.SetAnchors({true, false, true, true});

    OpenFileButton.SetPicture(vcl::TStockPicture::OpenFiles);
    SaveFileButton.SetPicture(vcl::TStockPicture::Save);
    SortFileButton.SetPicture(vcl::TStockPicture::Order);
    ConvertButton.SetPicture(vcl::TStockPicture::Convert, true);
    ConvertButton.SetFontSize(12);
    ConvertButton.SetDefault(true);
    OpenDialog.SetOptions(
        {vcl::ofHideReadOnly, vcl::ofAllowMultiSelect, vcl::ofFileMustExist, vcl::ofEnableSizing});
}

void TMainForm::BuildMenu() {
    // The images are added in the same order as the indices set below (0 to 5). Reordering them
    // would give the menu items the wrong pictures.
    VirtualImageList.Add(u"0", vcl::TStockPicture::OpenFiles);
    VirtualImageList.Add(u"1", vcl::TStockPicture::Exit);
    VirtualImageList.Add(u"2", vcl::TStockPicture::Options);
    VirtualImageList.Add(u"3", vcl::TStockPicture::Info);
    VirtualImageList.Add(u"4", vcl::TStockPicture::Link);
    VirtualImageList.Add(u"5", vcl::TStockPicture::Coffee);
    MainMenu.SetImages(&VirtualImageList);
    F.SetCaption(u"&File");
    O.SetCaption(u"&Options");
    H.SetCaption(u"&Info");
    OF.SetShortCut(u"Ctrl+O");
    EX.SetShortCut(u"Ctrl+Q");
    OF.SetImageIndex(0);
    EX.SetImageIndex(1);
    O1.SetImageIndex(2);
    A.SetImageIndex(3);
    I.SetImageIndex(4);
    C.SetImageIndex(5);
}

void TMainForm::SetTexts() {
    SetCaption(u"Packwright " + XString::FromUtf8(PW_VERSION_SHORT) + u" [64-bit]");
    ConvertButton.SetCaption(convertCaption);
    OpenFileButton.SetCaption(u"&Select VOB or VRO file(s)");
    SaveFileLabel.SetCaption(u"Save as &MPG file(s):");
    // The label's accelerator moves the focus to the output field.
    SaveFileLabel.SetFocusControl(SaveFileEdit);
    SaveFileButton.SetCaption(u"...");
    SortFileButton.SetCaption(u"<->");
    OpenDialog.Title = u"Open VOB or VRO file(s) to convert";
    SaveDialog.Title = u"Select destination folder and choose filename";
    CheckBox.SetCaption(u"Convert input files and a&dd them to one single file");
    OpenDialog.Filter = kInputFilter;
    SaveDialog.Filter = u"MPG|*.MPG";
    SaveDialog.DefaultExt = u"mpg";
    // The small buttons are pictures; their captions stay as the buttons' names.
    SaveFileButton.SetHint(SaveDialog.Title);
    SortFileButton.SetHint(u"Arrange order of files to be converted");
    OF.SetCaption(u"&Select VOB or VRO file(s)");
    EX.SetCaption(u"E&xit");
    O1.SetCaption(u"&Options");
    A.SetCaption(u"&Packwright");
    I.SetCaption(u"&Made possible by Corvane [Check it out]");
    C.SetCaption(u"&Buy me a coffee [Appreciated]");
}

void TMainForm::ConnectHandlers() {
    OpenFileButton.OnClick = [this] { OpenFileButtonClick(); };
    OpenFileEdit.OnChange = [this] { OpenFileEditChange(); };
    OpenFileEdit.OnClick = [this] { OpenFileEditClick(); };
    SortFileButton.OnClick = [this] { SortFileButtonClick(); };
    CheckBox.OnClick = [this] { CheckBoxClick(); };
    SaveFileButton.OnClick = [this] { SaveFileButtonClick(); };
    ConvertButton.OnClick = [this] { ConvertButtonClick(); };
    OF.OnClick = [this] { OFClick(); };
    EX.OnClick = [this] { EXClick(); };
    O1.OnClick = [this] { O1Click(); };
    A.OnClick = [this] { AClick(); };
    I.OnClick = [this] { IClick(); };
    C.OnClick = [this] { CClick(); };
    OnClose = [this](vcl::TCloseAction& action) { FormClose(action); };
    // Files dropped on either field or anywhere on the window become the inputs.
    auto dropped = [this](const XString& files) { FilesDropped(files); };
    auto accepting = [this] { return DropAllowed(); };
    // The two fields and the window share the same callbacks. The accepting callback is asked
    // before a drop is taken.
    OpenFileEdit.SetOnDropFiles(dropped, accepting);
    SaveFileEdit.SetOnDropFiles(dropped, accepting);
    SetOnDropFiles(dropped, accepting);
}

void TMainForm::ReadSettings() {
    // The store is destroyed at the end of this method, so the key is open only while the values
    // are read.
    VCLRegister store(u"Packwright", true);
    OpenDialog.InitialDir = store.ReadString(u"OpenFolder", OpenDialog.InitialDir.c_str());
    installPath = store.ReadString(u"InstallPath", u"");
    // Keeps only the low 8 bits, so a stored 0x1FF gives 0xFF. A missing value gives 0.
    logLevelMask.store(static_cast<uint8_t>(store.ReadInteger(u"Logging", 0) & 0xFF));
}

void TMainForm::RunCommandLine(const std::vector<XString>& arguments) {
    using Kind = CommandAction::Kind;
    // Actions are applied in their given order, so a later one wins. For example, an overwrite-yes
    // followed by an overwrite-no leaves no question and the answer "no".
    for (const CommandAction& action : ParseCommandLine(arguments, CurrentFolder())) {
        switch (action.kind) {
            case Kind::Inputs:
                SetInputs(action.text);
                break;
            case Kind::Outputs:
                SaveFileEdit.SetText(action.text);
                break;
            case Kind::Close:
                // Acted upon in ApplicationIdle, once the window is running.
                closeOnIdle = true;
                break;
            case Kind::Run:
                runOnIdle = true;
                break;
            case Kind::OverwriteYes:
                askBeforeOverwrite = false;
                overwriteAnswer = true;
                break;
            case Kind::OverwriteNo:
                askBeforeOverwrite = false;
                overwriteAnswer = false;
                break;
            case Kind::Join:
                CheckBox.SetChecked(true);
                break;
        }
    }
}

FileLists TMainForm::Lists() const {
    FileLists lists;
    lists.inputList = OpenFileEdit.Text();
    lists.outputList = SaveFileEdit.Text();
    lists.joinInputs = CheckBox.Checked();
    return lists;
}

void TMainForm::ResetProgressDisplay() {
    ProgressBar.SetState(vcl::TProgressBarState::Normal);
    ProgressBar.SetPosition(0);
    Taskbar().SetTaskbarValue(0, static_cast<uint64_t>(ProgressBar.Max()));
    Taskbar().SetTaskbarState(kProgressNone);
}

void TMainForm::SetBusy(bool busy) {
    SetBusyState(busy, true);
}

// While busy, everything that could change the job's lists or switches is disabled, and Convert
// becomes the abort button (Tag 1). When idle, Convert is enabled only if the first input, with
// its prefixes removed, is an existing file, or if it carries a prompt prefix that picks the file
// when the job starts.
void TMainForm::SetBusyState(bool busy, bool resetProgress) {
    OpenFileButton.SetEnabled(!busy);
    OpenFileEdit.SetEnabled(!busy);
    // A job must not be disturbed by a new input list or a changed switch.
    OF.SetEnabled(!busy);
    O1.SetEnabled(!busy);
    if (busy) {
        // The file order window would hand back a new input list.
        SortFileButton.SetEnabled(false);
        ConvertButton.SetEnabled(true);
        ConvertButton.SetCaption(abortCaption);
        ConvertButton.SetPicture(vcl::TStockPicture::Abort, true);
        ConvertButton.Tag = 1;
        SaveFileButton.SetEnabled(false);
        SaveFileEdit.SetEnabled(false);
        CheckBox.SetEnabled(false);
    } else {
        const bool canConvert = FileExists(PathWithoutPrefixes(InputName(0))) ||
                                FindPromptPrefix(InputName(0)) != XString::npos;
        ConvertButton.SetEnabled(canConvert);
        ConvertButton.SetCaption(convertCaption);
        ConvertButton.SetPicture(vcl::TStockPicture::Convert, true);
        ConvertButton.Tag = 0;
        SaveFileButton.SetEnabled(canConvert);
        SaveFileEdit.SetEnabled(canConvert);
        SortFileButton.SetEnabled(canConvert);
        // Joining needs at least two inputs.
        CheckBox.SetEnabled(InputCount() >= 2);
        // Why Convert is off (or which input a job would miss).
        const XString missing = MissingInputText();
        OpenFileEdit.SetHint(missing.empty() ? XString() : u"The " + missing);
        ConvertButton.SetHint(OpenFileEdit.Hint());
        if (resetProgress) {
            ResetProgressDisplay();
        } else {
            // The bar keeps the job's end on show; the taskbar button is done.
            Taskbar().SetTaskbarValue(0, static_cast<uint64_t>(ProgressBar.Max()));
            Taskbar().SetTaskbarState(kProgressNone);
        }
    }
    // The job runs on this thread, so the changed controls are drawn only when pending messages
    // are processed here.
    ProcessMessages();
}

void TMainForm::SetInputs(const XString& list) {
    OpenFileEdit.SetText(list);
    // Stored for the next start, which may run in another folder.
    const XString first = PathWithoutPrefixes(InputName(0));
    // Made absolute against the current folder, so a relative command-line name still yields a
    // usable folder.
    if (!first.empty()) OpenDialog.InitialDir = FolderOf(AbsolutePath(first, CurrentFolder()));
    ResetProgressDisplay();
    ProcessMessages();
}

void TMainForm::OpenFileEditChange() {
    // Replaces any typed output list with the one proposed from the new inputs.
    SaveFileEdit.SetText(DefaultOutputList(Lists()));
    SetBusy(false);
    const XString missing = MissingInputText();
    StatusBar.SetSimpleText(missing.empty() ? XString(kCheckOutputText)
                                            : kCheckOutputText + (u" - " + missing));
}

// Reports only the first missing input. Empty names and prompted names are never checked.
XString TMainForm::MissingInputText() const {
    const FileLists lists = Lists();
    for (int32_t i = 0; i < lists.InputCount(); ++i) {
        const XString name = lists.InputName(i);
        // A prompted input is picked when the job starts; a view window names a file behind it.
        if (name.empty() || FindPromptPrefix(name) != XString::npos) continue;
        if (!FileExists(PathWithoutPrefixes(name))) return u"input file not found: " + name;
    }
    return XString();
}

void TMainForm::OpenFileButtonClick() {
    if (OpenDialog.Execute()) {
        SetInputs(JoinFiles(OpenDialog.Files));
        OpenFileEditChange();
    }
    // Runs even after a cancelled dialog, so the buttons always match the current inputs.
    SetBusy(false);
}

void TMainForm::FilesDropped(const XString& files) {
    // DropAllowed normally refuses first; this check also stops a drop that arrives while a job is
    // running.
    if (Busy()) return;
    SetInputs(files);
    OpenFileEditChange();
}

bool TMainForm::DropAllowed() {
    if (!Busy()) return true;
    StatusBar.SetSimpleText(kNoDropWhileBusyText);
    return false;
}

void TMainForm::CheckBoxClick() {
    SaveFileEdit.SetText(OutputListAfterJoinToggle(Lists()));
}

void TMainForm::SaveFileButtonClick() {
    const SaveDialogStart start = SaveDialogStartFor(Lists());
    SaveDialog.FileName = start.fileName;
    SaveDialog.InitialDir = start.folder;
    SaveDialog.SetOptions({vcl::ofHideReadOnly, vcl::ofEnableSizing});
    if (!SaveDialog.Execute()) return;
    // The output list is rebuilt from the chosen name. A cancelled dialog leaves it as it was.
    SaveFileEdit.SetText(OutputListAfterSaveDialog(Lists(), SaveDialog.FileName));
}

// Inputs are cleaned before loading, and the field changes only on OK. Any exception, including a
// missing order window, is swallowed and moves the focus to the open button.
void TMainForm::SortFileButtonClick() {
    try {
        if (!SortForm) throw vcl::Exception(u"The file order window is missing");
        SortForm->LoadList(CleanFileList(OpenFileEdit.Text()));
        if (SortForm->ShowModal() == vcl::mrOk) OpenFileEdit.SetText(SortForm->GetList());
        ConvertButton.SetFocus();
    } catch (...) {
        OpenFileButton.SetFocus();
    }
}

void TMainForm::ConvertButtonClick() {
    // An abort press only raises the flag: the running job sees it through TakeAbortRequest and
    // ends itself.
    if (ConvertButton.Tag != 0) {
        abortRequested = true;
        StatusBar.SetSimpleText(u"Conversion Aborting");
        ResetProgressDisplay();
        ProcessMessages();
        return;
    }
    abortRequested = false;  // a press that came after the last job ended
    SetBusy(true);
    // A job that ends by an exception has failed, and the window must not stay busy.
    lastOutcome = ConversionOutcome::Failed;
    try {
        ConversionJob job(*this, Lists(), OverwritePolicy{askBeforeOverwrite, overwriteAnswer});
        lastOutcome = job.Run();
        ShowSummary(*lastOutcome, job.Summary());
    } catch (...) {
        // The window is made usable again before the exception is passed on.
        SetBusyState(false, false);
        throw;
    }
    // The false second argument keeps the bar showing where the job ended.
    SetBusyState(false, false);
}

void TMainForm::EXClick() {
    Close();
}

void TMainForm::O1Click() {
    if (OptionsForm) OptionsForm->ShowModal();
}

void TMainForm::AClick() {
    OpenLink(XString::FromUtf8(PW_SUPPORT_URL));
}
void TMainForm::IClick() {
    OpenLink(XString::FromUtf8(PW_SISTER_URL));
}
void TMainForm::CClick() {
    OpenLink(SitePage(PW_SUPPORT_URL, u"/bmc/"));
}

void TMainForm::OpenLink(const XString& url) {
    // A failed start is reported in the status bar instead of a message box.
    if (!shell::OpenUrl(url))
        StatusBar.SetSimpleText(u"No web browser could be started for " + url);
}

void TMainForm::ApplicationEventsException(const vcl::Exception& e) {
    StatusBar.SetSimpleText(e.Message());
    vcl::Application().ShowException(e);
}

// Saves the folder of the last chosen input, or the dialog's initial folder when no file was
// chosen.
void TMainForm::FormClose(vcl::TCloseAction&) {
    // Closing during a job stops it: the current output ends properly.
    if (Busy()) abortRequested = true;
    VCLRegister store(u"Packwright", true);
    if (!OpenDialog.FileName.empty())
        store.WriteString(u"OpenFolder", FolderOf(OpenDialog.FileName).c_str());
    else
        store.WriteString(u"OpenFolder", OpenDialog.InitialDir.c_str());
}

// A pending run is cancelled. During a job, the abort press is made and the window closes on a
// later idle call. Otherwise the window closes at once.
void TMainForm::StopBySignal() {
    stoppedBySignal = true;
    runOnIdle = false;
    if (Busy()) {
        ConvertButtonClick();  // the abort press; the window closes once the job has ended
        closeOnIdle = true;
    } else {
        Close();
    }
}

void TMainForm::ApplicationIdle() {
    // Run is checked before close, so a "run and close" command line converts first.
    // ConvertButtonClick returns only after the job, and the close then happens on a later idle
    // call.
    if (runOnIdle) {
        runOnIdle = false;
        ConvertButtonClick();
    } else if (closeOnIdle) {
        closeOnIdle = false;
        closedBySwitch = true;
        Close();
    }
}

void TMainForm::MainWindowProc(vcl::TMessage& message) {
    if (message.Msg == kStyleMessage) {
        // The style message is handled here and not passed on. The cast keeps the low 32 bits of
        // WParam as a signed number, so 0xFFFFFFFF gives -1.
        ApplyStyle(static_cast<int32_t>(static_cast<uint32_t>(message.WParam)));
        return;
    }
    if (savedWindowProc) savedWindowProc(message);
}

// --- ConversionHost ---------------------------------------------------------

void TMainForm::SetStatusText(const XString& text) {
    // A text that ends with one of several inputs says which one it is.
    const FileLists lists = Lists();
    const int32_t count = lists.InputCount();
    if (count >= 2) {
        for (int32_t i = 0; i < count; ++i) {
            const XString name = lists.InputName(i);
            if (!name.empty() && text.EndsWith(std::u16string_view(name.c_str(), name.length()))) {
                StatusBar.SetSimpleText(text + XString::Formatted(u" (%d of %d)", i + 1, count));
                return;
            }
        }
    }
    StatusBar.SetSimpleText(text);
}

void TMainForm::SetProgressBar(ProgressState state, uint32_t position, uint32_t maximum) {
    ProgressBar.Tag = static_cast<intptr_t>(Scale().divisor);
    // The maximum is set before the position, so the new position falls inside the new range.
    ProgressBar.SetMax(static_cast<int>(maximum));
    ProgressBar.SetState(BarState(state));
    ProgressBar.SetPosition(static_cast<int>(position));
}

void TMainForm::SetProgressAmount(ProgressState state, uint64_t bytes) {
    ProgressBar.SetState(BarState(state));
    ProgressBar.ShowAmount(BytesDoneText(bytes));
}

void TMainForm::ShowWarning(const XString& caption, const XString& text) {
    vcl::MessageBox(this, text, caption, vcl::MB_OK | vcl::MB_ICONWARNING);
}

bool TMainForm::AskYesNo(const XString& caption, const XString& text) {
    return vcl::MessageBox(this, text, caption, vcl::MB_YESNO | vcl::MB_ICONEXCLAMATION) ==
           vcl::IDYES;
}

bool TMainForm::AskOverwrite(const XString& caption, const XString& text, int32_t othersLeft,
                             bool& forTheRest) {
    StatusBar.SetSimpleText(kWaitingForAnswerText);
    // The "same answer for the rest" box is offered only while other output files remain.
    // forTheRest returns its checked state.
    const XString check =
        othersLeft > 0
            ? XString::Formatted(u"Give this answer for the other %d output file(s)", othersLeft)
            : XString();
    return vcl::MessageBox(this, text, caption, vcl::MB_YESNO | vcl::MB_ICONEXCLAMATION, check,
                           forTheRest) == vcl::IDYES;
}

// A completed kind shows "Conversion Completed: 2 output file(s) written, 1 existing kept", or
// "Nothing written" when written is 0. Aborted and failed jobs append the counts to the current
// status text, but only when something was written or kept.
void TMainForm::ShowSummary(ConversionOutcome outcome, const ConversionSummary& summary) {
    const int written = summary.outputsWritten;
    const int kept = summary.outputsSkipped;
    XString counts = XString::Formatted(u"%d output file(s) written", written);
    if (kept > 0) counts += XString::Formatted(u", %d existing kept", kept);
    switch (outcome) {
        case ConversionOutcome::Completed:
        case ConversionOutcome::CompletedWithReadErrors:
        case ConversionOutcome::OutputSkipped:
            // Nothing written is no completed conversion.
            StatusBar.SetSimpleText(
                written > 0 ? u"Conversion Completed: " + counts
                            : XString::Formatted(
                                  u"Nothing written: %d existing output file(s) kept", kept));
            break;
        case ConversionOutcome::Aborted:
        case ConversionOutcome::Failed:
            if (written + kept > 0)
                StatusBar.SetSimpleText(StatusBar.SimpleText() + u": " + counts);
            break;
    }
}

void TMainForm::ProcessMessages() {
    vcl::Application().ProcessMessages();
}

bool TMainForm::TakeAbortRequest() {
    // Reading the flag clears it, so each abort request is seen exactly once.
    return std::exchange(abortRequested, false);
}

ExtractOptions TMainForm::Switches() {
    // Falls back to default options when there is no options window.
    return OptionsForm ? OptionsForm->Switches() : ExtractOptions();
}

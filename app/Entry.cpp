/*
 * Program entry: answers --help and --version before the toolkit starts, then selects the platform
 * and refuses a display-less session unless the run ends by itself or is a report run. The
 * crash-report run is handled before InstallCrashHandler, so a report run never arms the handler.
 * Otherwise it builds the three forms, runs the message loop, and turns how the run ended into an
 * exit code only for an unattended run; any other run returns 0.
 */
#include "app/Entry.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "BuildInfo.h"
#include "app/CommandLine.h"
#include "app/CrashHandler.h"
#include "app/CrashReport.h"
#include "app/ExitStatus.h"
#include "app/LauncherTaskbarHook.h"
#include "app/MyApplication.h"
#include "app/Sort.h"
#include "app/VCLRegister.h"
#include "app/VCLXOpenDialog.h"
#include "app/main.h"
#include "app/options.h"
#include "platform/shell/Desktop.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/Terminal.h"

namespace {

// Whole-word, case-sensitive match, so "--HELP" does not count.
bool HasArgument(const std::vector<XString>& arguments, const char16_t* word) {
    for (const XString& argument : arguments)
        if (argument == word) return true;
    return false;
}

// The "c" switch: the run is to end by itself.
bool AsksToClose(const std::vector<XString>& arguments) {
    // No folder is needed: only the Close action is looked at, and file resolution does not affect
    // it.
    for (const CommandAction& action : ParseCommandLine(arguments, XString()))
        if (action.kind == CommandAction::Kind::Close) return true;
    return false;
}

}  // namespace

const char* UsageText() {
    return "Usage: packwright [INPUT...] [-i:INPUT[|INPUT...]] [-o:OUTPUT[|OUTPUT...]] [-1]\n"
           "                  [-npy | -npn] [-run] [-c]\n"
           "\n"
           "Turns MPEG program streams (DVD VOB and VRO files, MPG, VCD DAT) into clean\n"
           "MPEG program-stream files. Without arguments the window opens empty.\n"
           "\n"
           "  INPUT...     existing files: the inputs, each to its own output (-1 joins)\n"
           "  -i:LIST      the inputs, names joined by '|' (quote the argument)\n"
           "  -o:LIST      the outputs, names joined by '|' (default: each input + .mpg)\n"
           "  -1           join all inputs into one output file\n"
           "  -npy         overwrite existing outputs without asking\n"
           "  -npn         never overwrite existing outputs, without asking\n"
           "  -run         start the conversion once the window is up\n"
           "  -c           close the window when idle (after -run: when converted)\n"
           "  --help       this text\n"
           "  --version    the version\n"
           "\n"
           "Switches may also start with '/' or '\\' and compare with case.\n"
           "Without a display (DISPLAY and WAYLAND_DISPLAY unset, or one that cannot\n"
           "be opened) the program runs without a window and speaks through the terminal.\n"
           "\n"
           "Example:\n"
           "  packwright '-i:VTS_01_1.VOB|VTS_01_2.VOB' -o:title.mpg -1 -npy -run -c\n"
           "\n"
           "Exit codes of a run that ends through -c:\n"
           "  0 every output completed   1 failed or aborted\n"
           "  2 an existing output was kept   3 unreadable input bytes were skipped\n";
}

int PackwrightMain(int argc, char** argv) {
    // Main's bytes through ArgumentsOf, not the system's wide list.
    return PackwrightMain(ArgumentsOf(argc, argv));
}

int PackwrightMain(const std::vector<XString>& arguments) {
    // Tested first, so with both words the help text wins.
    if (HasArgument(arguments, u"--help")) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (HasArgument(arguments, u"--version")) {
        std::printf("packwright %s\n", PW_VERSION_STRING);
        return 0;
    }

    vcl::TApplication& app = vcl::Application();
    app.SelectPlatform();
    if (!app.UnusableDisplay().empty()) {
        // Only a run that ends by itself, or the report run, makes sense without the window it
        // was started for.
        const bool reportRun = !ParseMiniDumpSwitch(CommandLineText(arguments)).empty();
        if (!AsksToClose(arguments) && !reportRun) {
            std::fprintf(stderr,
                         "packwright: %s, so no window can be shown; add -run -c to convert "
                         "without one\n",
                         app.UnusableDisplay().c_str());
            return 1;
        }
        std::fprintf(stderr, "packwright: %s, so no window: it runs in the terminal\n",
                     app.UnusableDisplay().c_str());
    }

    // A run started by the crash handler only tells where the dump lies.
    CrashReportHooks hooks;
    // Both hooks start the default toolkit only when they are called, so a report run without a
    // display message still reaches standard error by the fallback only when no hook is set.
    hooks.showMessage = [&app](const XString& text, const XString& caption) {
        app.InitializeDefault();
        vcl::MessageBox(nullptr, text, caption, vcl::MB_OK | vcl::MB_ICONWARNING);
    };
    hooks.showInFileManager = [&app](const XString& path) {
        app.InitializeDefault();
        shell::ShowInFileManager(path);
    };
    SetCrashReportHooks(std::move(hooks));
    // Returns false when there is no switch or the dump is not accepted; the normal start follows.
    if (HandleMiniDumpSwitch(CommandLineText(arguments), u"Packwright", CrashReportTemplate(),
                             kReportAll)) {
        app.Finish();
        // The report run ends here with 0, before the crash handler is installed.
        return 0;
    }
    InstallCrashHandler();

    bool unattended = false;
    std::optional<ConversionOutcome> outcome;
    try {
        app.InitializeDefault();
        int32_t style = 0;
        {
            // The scope closes the store before the style is applied.
            VCLRegister store(u"Packwright", true);
            style = store.ReadInteger(u"Style", 0);
        }
        ApplyStyle(style);
        app.MainFormOnTaskBar = true;
        app.SetTitle(u"Packwright");
        InstallOpenDialogFactory();
        InstallLauncherTaskbar();

        auto mainForm = std::make_unique<TMainForm>(arguments);
        auto optionsForm = std::make_unique<TOptionsForm>();
        auto sortForm = std::make_unique<TSortForm>();
        // Without -c a terminal run has no end of its own, so the user is told how it ends.
        if (app.TerminalMode() && !AsksToClose(arguments))
            vcl::terminal::Line(
                u"packwright: no display, so no window: it runs until the -c switch or Ctrl+C "
                u"ends it");
        // A stop signal is passed to the main form, which records it for StoppedBySignal below.
        app.SetOnStopSignal([form = mainForm.get()] { form->StopBySignal(); });
        app.Run();
        // Closing the window before the switch did (a job aborted by it) still ends an
        // unattended run, which reports how its job ended.
        unattended =
            mainForm->ClosedBySwitch() || AsksToClose(arguments) || mainForm->StoppedBySignal();
        outcome = mainForm->LastOutcome();
        // Stopped before a job could end: nothing was completed.
        if (mainForm->StoppedBySignal() && !outcome) outcome = ConversionOutcome::Aborted;
        // Destroyed inside the try, in reverse order of creation, so an exception while tearing
        // down is still caught and all happens before Finish.
        sortForm.reset();
        optionsForm.reset();
        mainForm.reset();
    } catch (...) {
        const vcl::Exception error = vcl::TApplication::ToException(std::current_exception());
        app.ShowException(error);
        // A run meant to end by itself did not get there: that is a failure.
        unattended = AsksToClose(arguments);
        outcome = ConversionOutcome::Failed;
    }
    // The dialog factory is cleared before the application finishes.
    SetOpenDialogFactory(nullptr);
    app.Finish();

    if (!unattended) return 0;
    // Ends any progress line first, so the exit line starts on a line of its own.
    vcl::terminal::EndProgressLine();
    std::fprintf(stderr, "%s\n", ExitLine(outcome).c_str());
    return ExitCodeFor(outcome);
}

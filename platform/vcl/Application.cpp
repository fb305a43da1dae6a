#include "platform/vcl/Application.h"

#include <QApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "foundation/Logger.h"
#include "platform/os/StopSignals.h"
#include "platform/vcl/DisplayProbe.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/PictureIcons.h"
#include "platform/vcl/StyleManager.h"
#include "platform/vcl/Terminal.h"

namespace vcl {

namespace {

// Calls the idle function each time the main message loop has run out of
// events after handling some: every event (except the hook's own) arms a
// zero timer, which fires when the queue is empty. Events handled while the
// idle function runs (it may let events run itself) arm it once more
// afterwards; an idle function that handles nothing leaves the program
// waiting, not spinning. Inside ProcessMessages or a modal loop the idle
// function waits until control is back in the main loop.
class IdleHook : public QObject {
  public:
    IdleHook(std::function<void()> run, std::function<bool()> allowed)
        : run_(std::move(run)), allowed_(std::move(allowed)) {
        timer_.setSingleShot(true);
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Fire(); });
        qApp->installEventFilter(this);
    }
    ~IdleHook() override { qApp->removeEventFilter(this); }

    void Arm() {
        if (!timer_.isActive()) timer_.start();
    }
    // Control is back where the idle function may run.
    void Resume() {
        if (deferred_) Arm();
        deferred_ = false;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &timer_ || watched == this || event->type() == QEvent::Timer) return false;
        if (running_)
            eventsWhileRunning_ = true;
        else
            Arm();
        return false;
    }

  private:
    void Fire() {
        if (running_ || !allowed_()) {
            deferred_ = true;
            return;
        }
        running_ = true;
        eventsWhileRunning_ = false;
        run_();
        running_ = false;
        if (eventsWhileRunning_) Arm();
    }

    std::function<void()> run_;
    std::function<bool()> allowed_;
    QTimer timer_;
    bool running_ = false;
    bool eventsWhileRunning_ = false;
    bool deferred_ = false;
};

std::unique_ptr<IdleHook> idleHook;
std::unique_ptr<QSocketNotifier> stopWatcher;

bool toolkitStarting = false;

void ToolkitMessageToTrace(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        if (type != QtFatalMsg) return;
        // A window system that fails the toolkit's start is no fault of the program: no dump.
        if (toolkitStarting) {
            std::fputs("packwright: the window system cannot be used, so the program ends\n",
                       stderr);
            std::_Exit(1);
        }
        std::abort();
    }
    if (LogEnabled(Warn)) Logger::Instance().Log(Warn, "Qt", "%s", message.toUtf8().constData());
}
char programName[] = "packwright";
char* defaultArgv[] = {programName, nullptr};

}  // namespace

void TApplication::Initialize(int& argc, char** argv) {
    if (Initialized()) return;
    // The toolkit's notes (no runtime folder, no window manager, a plugin
    // that cannot raise windows) are diagnostics: they go to the trace.
    qInstallMessageHandler(ToolkitMessageToTrace);
    QApplication::setApplicationName(QStringLiteral("packwright"));
    QGuiApplication::setDesktopFileName(QStringLiteral("packwright"));
    toolkitStarting = true;
    new QApplication(argc, argv);  // lives until the process ends
    toolkitStarting = false;
    ReleaseDisplayProbe();
    QApplication::setWindowIcon(ProgramIcon());
    TStyleManager::RememberNativeLook();
}

void TApplication::InitializeDefault() {
    Initialize(programArgc_, defaultArgv);
}

bool TApplication::Initialized() const {
    return QApplication::instance() != nullptr;
}

void TApplication::Finish() {
    idleHook.reset();
    stopWatcher.reset();
    onStop_ = nullptr;
    onIdle_ = nullptr;
    terminal::EndProgressLine();
    delete QApplication::instance();
}

void TApplication::SelectPlatform() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        // A platform asked for by name is the caller's choice; only the default is checked.
        if (!platform.isEmpty()) return;
        const DisplayProbe probe = ProbeDisplay();
        if (probe.Usable()) {
            // The one that answers, when the other is named but dead.
            if (!probe.x11) qputenv("QT_QPA_PLATFORM", "wayland");
            if (!probe.wayland) qputenv("QT_QPA_PLATFORM", "xcb");
            return;
        }
        unusableDisplay_ =
            "the display \"" + probe.name + "\" cannot be opened (" + probe.reason + ")";
    }
    if (platform.isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    terminalMode_ =
        platform.isEmpty() || platform.startsWith("offscreen") || platform.startsWith("minimal");
}

void TApplication::Run() {
    if (!mainForm_ || terminated_) return;
    mainForm_->Show();
    if (terminated_) return;
    inMainLoop_ = true;
    if (idleHook) idleHook->Arm();
    QApplication::exec();
    inMainLoop_ = false;
    terminal::EndProgressLine();
}

void TApplication::Terminate() {
    terminated_ = true;
    QCoreApplication::quit();
}

void TApplication::ProcessMessages() {
    if (!Initialized()) return;
    BeginNestedLoop();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    EndNestedLoop();
}

void TApplication::BeginNestedLoop() {
    ++nestedLoops_;
}

void TApplication::EndNestedLoop() {
    if (--nestedLoops_ == 0 && idleHook) idleHook->Resume();
}

void TApplication::SetOnIdle(std::function<void()> onIdle) {
    onIdle_ = std::move(onIdle);
    idleHook.reset();
    if (onIdle_ && Initialized()) {
        idleHook = std::make_unique<IdleHook>([this] { RunIdle(); },
                                              [this] { return inMainLoop_ && nestedLoops_ == 0; });
        if (inMainLoop_) idleHook->Arm();
    }
}

void TApplication::SetOnStopSignal(std::function<void()> onStop) {
    onStop_ = std::move(onStop);
    if (stopWatcher || !Initialized()) return;
    const int fd = os::stopsignals::Install();
    if (fd < 0) return;
    stopWatcher = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(stopWatcher.get(), &QSocketNotifier::activated, [this] {
        if (os::stopsignals::Take() != 0 && onStop_) Guard(onStop_);
    });
}

void TApplication::RunIdle() {
    if (onIdle_) Guard(onIdle_);
}

}  // namespace vcl

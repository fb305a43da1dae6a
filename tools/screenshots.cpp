// Renders the three windows of the program offscreen, once in the dark and
// once in the light style, as PNG files, so that their layout can be looked
// at without a display (`make screenshots` renews the README's pictures in
// docs/screenshots). Uses a scratch settings folder, never the user's.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/vcl/Application.h"
#include "tools/screenshot_scenes.h"

namespace {

const char16_t kInputs[] =
    u"/media/dvd/VIDEO_TS/VTS_01_1.VOB|/media/dvd/VIDEO_TS/VTS_01_2.VOB|"
    u"/media/dvd/VIDEO_TS/VTS_01_3.VOB";

bool Save(vcl::TForm& form, const QString& folder, const std::string& name) {
    form.Show();
    vcl::Application().ProcessMessages();
    const QString path =
        folder + QLatin1Char('/') + QString::fromStdString(name) + QLatin1String(".png");
    const bool saved = form.Window()->grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", path.toLocal8Bit().constData());
    form.Hide();
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen unless a platform is asked for (xcb under Xvfb, to try a real X server).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    qputenv("XDG_STATE_HOME", settings.path().toLocal8Bit());

    const QString folder =
        QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"))
            .absolutePath();
    QDir().mkpath(folder);

    vcl::Application().InitializeDefault();
    vcl::Application().SetTitle(u"Packwright");
    const bool ok = ShootScenes(
        {{2, "dark"}, {1, "light"}}, kInputs, u"/media/dvd/VIDEO_TS/VTS_01_2.VOB",
        [&](vcl::TForm& form, const std::string& name) { return Save(form, folder, name); });
    vcl::Application().Finish();
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}

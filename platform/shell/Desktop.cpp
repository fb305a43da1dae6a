/*
 * Answers the desktop's questions on Linux through the session bus and helper programs. The colour
 * scheme and contrast ask the desktop portal's Settings Read first and gsettings second, each
 * waiting at most a second. Web addresses go to QDesktopServices; a file is shown through
 * FileManager1 ShowItems, else by opening its folder with xdg-open. While a test sink is set, both
 * actions go to it instead, and OpenUrl reports success.
 */
#include "platform/shell/Desktop.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <utility>

#include "platform/shell/SessionBus.h"
#include "platform/vcl/QtText.h"

namespace shell {

namespace {

std::function<void(const char*, const XString&)> testSink;

// A setting of the desktop portal, unwrapped from its variants.
std::optional<QVariant> PortalSetting(const QString& group, const QString& key) {
    const auto bus = SessionBus();
    if (!bus) return std::nullopt;
    QDBusInterface portal(QStringLiteral("org.freedesktop.portal.Desktop"),
                          QStringLiteral("/org/freedesktop/portal/desktop"),
                          QStringLiteral("org.freedesktop.portal.Settings"), *bus);
    if (!portal.isValid()) return std::nullopt;
    // In milliseconds: a portal that does not answer within a second counts as no answer.
    portal.setTimeout(1000);
    const QDBusMessage reply = portal.call(QStringLiteral("Read"), group, key);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    QVariant value = reply.arguments().first();
    // The reply can hold the value inside one or more bus variants; the loop unwraps each layer,
    // so variant(variant(uint 1)) becomes uint 1.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// A GNOME setting as gsettings prints it, when gsettings is there.
std::optional<QString> GnomeSetting(const QString& schema, const QString& key) {
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty()) return std::nullopt;
    QProcess process;
    process.start(gsettings, {QStringLiteral("get"), schema, key});
    // A timeout, a crash or a nonzero exit all give nothing; the process is killed and briefly
    // waited for so it does not outlive the question.
    if (!process.waitForFinished(1000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(100);
        return std::nullopt;
    }
    // Trimmed of the trailing newline; strings keep gsettings' quotes, as in 'prefer-dark'.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

}  // namespace

ColorScheme DesktopColorScheme() {
    if (const auto value = PortalSetting(QStringLiteral("org.freedesktop.appearance"),
                                         QStringLiteral("color-scheme"))) {
        bool ok = false;
        const uint scheme = value->toUInt(&ok);
        // Example: 1 gives Dark, and any other number, 0 and 2 included, gives Light; a value that
        // is not a number falls through to gsettings.
        if (ok) return scheme == 1 ? ColorScheme::Dark : ColorScheme::Light;
    }
    if (const auto value = GnomeSetting(QStringLiteral("org.gnome.desktop.interface"),
                                        QStringLiteral("color-scheme")))
        return value->contains(QLatin1String("dark")) ? ColorScheme::Dark : ColorScheme::Light;
    return ColorScheme::NoAnswer;
}

std::optional<bool> DesktopHighContrast() {
    if (const auto value = PortalSetting(QStringLiteral("org.freedesktop.appearance"),
                                         QStringLiteral("contrast"))) {
        bool ok = false;
        const uint contrast = value->toUInt(&ok);
        // Only 1 means high contrast; a non-numeric value falls through to gsettings.
        if (ok) return contrast == 1;
    }
    if (const auto value = GnomeSetting(QStringLiteral("org.gnome.desktop.a11y.interface"),
                                        QStringLiteral("high-contrast")))
        return *value == QLatin1String("true");
    return std::nullopt;
}

bool OpenUrl(const XString& url) {
    if (testSink) {
        testSink("open-url", url);
        return true;
    }
    // The result is QDesktopServices' own answer on whether the address could be handed over.
    return QDesktopServices::openUrl(QUrl(vcl::ToQt(url)));
}

void ShowInFileManager(const XString& path) {
    if (testSink) {
        testSink("show-item", path);
        return;
    }
    const QString file = vcl::ToQt(path);
    if (const auto bus = SessionBus()) {
        QDBusInterface manager(QStringLiteral("org.freedesktop.FileManager1"),
                               QStringLiteral("/org/freedesktop/FileManager1"),
                               QStringLiteral("org.freedesktop.FileManager1"), *bus);
        manager.setTimeout(1000);
        if (manager.isValid()) {
            const QDBusMessage reply =
                manager.call(QStringLiteral("ShowItems"),
                             QStringList{QUrl::fromLocalFile(file).toString()}, QString());
            // An error reply or a timeout falls through to xdg-open.
            if (reply.type() == QDBusMessage::ReplyMessage) return;
        }
    }
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // Opens the containing folder without selecting the file, e.g. /home/u/a.txt opens /home/u;
    // whether it started is not checked.
    if (!opener.isEmpty()) QProcess::startDetached(opener, {QFileInfo(file).absolutePath()});
}

void SetDesktopActionsForTesting(std::function<void(const char*, const XString&)> sink) {
    testSink = std::move(sink);
}

}  // namespace shell

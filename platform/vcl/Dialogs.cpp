#include "platform/vcl/Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include <utility>

#include "platform/vcl/Application.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/QtText.h"

namespace vcl {

namespace {

FileDialogHook installedHook;

QStringList NameFilters(const XString& filter) {
    QStringList result;
    const QStringList parts = ToQt(filter).split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (QString pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            pattern = pattern.trimmed();
            // "*.*" stands for every file there, also those without a dot.
            if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
            if (!pattern.isEmpty()) patterns << pattern;
        }
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        result << parts[i].trimmed() + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) +
                      QLatin1Char(')');
    }
    return result;
}

}  // namespace

void TOpenDialog::SetOptions(std::initializer_list<TOpenOption> options) {
    options_ = 0;
    for (TOpenOption option : options)
        AddOption(option);
}

FileDialogHook SetFileDialogHook(FileDialogHook hook) {
    return std::exchange(installedHook, std::move(hook));
}

std::vector<XString> ToolkitNameFilters(const XString& filter) {
    std::vector<XString> result;
    for (const QString& f : NameFilters(filter))
        result.push_back(FromQt(f));
    return result;
}

void TOpenDialog::AddDefaultExtension() {
    if (DefaultExt.empty()) return;
    for (XString& file : Files) {
        const QFileInfo info(ToQt(file));
        if (!info.fileName().isEmpty() && info.suffix().isEmpty())
            file = FromQt(info.filePath() + QLatin1Char('.') + ToQt(DefaultExt));
    }
}

bool TOpenDialog::Execute() {
    if (installedHook) {
        Files.clear();
        const bool confirmed = installedHook(*this);
        AddDefaultExtension();
        if (confirmed && !Files.empty()) FileName = Files.front();
        return confirmed;
    }
    // Without a display nobody could answer: an offscreen dialog would wait for ever.
    if (Application().TerminalMode()) return false;
    Application().InitializeDefault();
    TForm* owner = owner_ ? owner_ : Application().MainForm();
    QWidget* parent = owner && owner->Showing() ? owner->Window() : nullptr;

    QFileDialog dialog(parent, ToQt(Title), ToQt(InitialDir));
    const bool save = IsSaveDialog();
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save)
        dialog.setFileMode(QFileDialog::AnyFile);
    else if (HasOption(ofAllowMultiSelect))
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        dialog.setFileMode(QFileDialog::ExistingFile);
    QFileDialog::Options options;
    if (!HasOption(ofOverwritePrompt)) options |= QFileDialog::DontConfirmOverwrite;
    if (HasOption(ofNoDereferenceLinks)) options |= QFileDialog::DontResolveSymlinks;
    dialog.setOptions(options);
    if (HasOption(ofForceShowHidden)) dialog.setFilter(dialog.filter() | QDir::Hidden);

    const QStringList filters = NameFilters(Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        const qsizetype index =
            FilterIndex >= 1 && FilterIndex <= filters.size() ? FilterIndex - 1 : 0;
        dialog.selectNameFilter(filters[index]);
    }
    if (!FileName.empty()) dialog.selectFile(ToQt(FileName));
    if (!DefaultExt.empty()) dialog.setDefaultSuffix(ToQt(DefaultExt));
    // Room for the name, size, type and date columns.
    dialog.resize(Scaled(900), Scaled(560));

    Application().BeginNestedLoop();
    const int result = dialog.exec();
    Application().EndNestedLoop();
    if (result != QDialog::Accepted) return false;
    Files.clear();
    for (const QString& file : dialog.selectedFiles())
        Files.push_back(FromQt(file));
    AddDefaultExtension();
    if (Files.empty()) return false;
    FileName = Files.front();
    FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (FilterIndex < 1) FilterIndex = 1;
    return true;
}

}  // namespace vcl

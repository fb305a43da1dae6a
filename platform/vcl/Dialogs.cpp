// The open and save dialogs on the toolkit's file dialog.
#include "platform/vcl/Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include "platform/vcl/Application.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/FileFilter.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/NativeUi.h"
#include "platform/vcl/QtText.h"

namespace vcl {

namespace {

// Builds Qt's "Description (patterns)" entries, one per pair: "MPG|*.MPG|All|*.*" gives "MPG
// (*.MPG)" and "All (*)".
QStringList NameFilters(const XString& filter) {
    QStringList result;
    for (const FileFilterPair& pair : ParseFileFilter(filter)) {
        QStringList patterns;
        for (const XString& pattern : pair.patterns)
            // "*.*" stands for every file there, also those without a dot.
            patterns << (pattern == u"*.*" ? QStringLiteral("*") : ToQt(pattern));
        // A pair whose patterns were all blank still gets an entry, and that entry matches every
        // file.
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        result << ToQt(pair.description) + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) +
                      QLatin1Char(')');
    }
    return result;
}

}  // namespace

// The same entries as XString, for callers outside the Qt layer.
std::vector<XString> ToolkitNameFilters(const XString& filter) {
    std::vector<XString> result;
    for (const QString& f : NameFilters(filter))
        result.push_back(FromQt(f));
    return result;
}

bool native::RunFileDialog(const TOpenDialog& config, std::vector<XString>& files,
                           int& filterIndex) {
    Application().InitializeDefault();
    // Without an owner the main form is used, and the dialog gets a parent window only while that
    // form is showing.
    TForm* owner = config.Owner() ? config.Owner() : Application().MainForm();
    QWidget* parent = owner && owner->Showing() ? owner->Window() : nullptr;

    QFileDialog dialog(parent, ToQt(config.Title), ToQt(config.InitialDir));
    const bool save = config.IsSaveDialog();
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Only a save dialog accepts names of files that don't exist yet, and only an open dialog with
    // ofAllowMultiSelect can select several.
    if (save)
        dialog.setFileMode(QFileDialog::AnyFile);
    else if (config.HasOption(ofAllowMultiSelect))
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        dialog.setFileMode(QFileDialog::ExistingFile);
    QFileDialog::Options options;
    // Qt asks before overwriting unless told not to, so leaving out ofOverwritePrompt turns the
    // question off.
    if (!config.HasOption(ofOverwritePrompt)) options |= QFileDialog::DontConfirmOverwrite;
    if (config.HasOption(ofNoDereferenceLinks)) options |= QFileDialog::DontResolveSymlinks;
    dialog.setOptions(options);
    if (config.HasOption(ofForceShowHidden)) dialog.setFilter(dialog.filter() | QDir::Hidden);

    const QStringList filters = NameFilters(config.Filter);
    if (!filters.isEmpty()) {
        const int wanted = config.FilterIndex;
        dialog.setNameFilters(filters);
        // FilterIndex is 1-based, and a value outside 1..count preselects the first filter: 3 with
        // two filters picks filters[0].
        dialog.selectNameFilter(filters[wanted >= 1 && wanted <= filters.size() ? wanted - 1 : 0]);
    }
    if (!config.FileName.empty()) dialog.selectFile(ToQt(config.FileName));
    if (!config.DefaultExt.empty()) dialog.setDefaultSuffix(ToQt(config.DefaultExt));
    // Room for the name, size, type and date columns.
    dialog.resize(Scaled(900), Scaled(560));

    Application().BeginNestedLoop();
    const int result = dialog.exec();
    Application().EndNestedLoop();
    if (result != QDialog::Accepted) return false;
    for (const QString& file : dialog.selectedFiles())
        files.push_back(FromQt(file));
    // indexOf gives -1 when the chosen filter is not in the list, or when there are no filters,
    // which makes 0 here.
    filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}

}  // namespace vcl

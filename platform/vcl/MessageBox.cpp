#include "platform/vcl/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>

#include <utility>

#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/QtText.h"
#include "platform/vcl/Terminal.h"

namespace vcl {

namespace {

MessageBoxHook installedHook;

QMessageBox::Icon IconOf(unsigned flags) {
    switch (flags & MB_ICONMASK) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONWARNING:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    return std::exchange(installedHook, std::move(hook));
}

int MessageBox(TForm* owner, const XString& text, const XString& caption, unsigned flags) {
    bool unused = false;
    return MessageBox(owner, text, caption, flags, XString(), unused);
}

int MessageBox(TForm* owner, const XString& text, const XString& caption, unsigned flags,
               const XString& checkText, bool& checked) {
    const bool question = (flags & MB_BUTTONMASK) == MB_YESNO;
    checked = false;
    if (installedHook)
        return installedHook(MessageBoxRequest{text, caption, flags, checkText,
                                               checkText.empty() ? nullptr : &checked});
    if (Application().TerminalMode() || !Application().Initialized())
        return terminal::Ask(text, caption, question);

    if (!owner) owner = Application().MainForm();
    QWidget* parent = owner && owner->Window()->isVisible() ? owner->Window() : nullptr;
    QMessageBox box(IconOf(flags), ToQt(caption), ToQt(text),
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    if (question) box.setDefaultButton(QMessageBox::Yes);
    if (!checkText.empty()) box.setCheckBox(new QCheckBox(ToQt(checkText)));
    Application().BeginNestedLoop();
    const int answer = box.exec();
    Application().EndNestedLoop();
    if (box.checkBox()) checked = box.checkBox()->isChecked();
    if (!question) return IDOK;
    return answer == QMessageBox::Yes ? IDYES : IDNO;
}

}  // namespace vcl

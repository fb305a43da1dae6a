// The message box on the toolkit's modal box.
#include "platform/vcl/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>

#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/NativeUi.h"
#include "platform/vcl/QtText.h"

namespace vcl::native {

namespace {

QMessageBox::Icon IconOf(unsigned flags) {
    // Only the icon bits are compared, so the button bits in flags do not affect the icon. An
    // unknown icon value shows no icon.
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

int ShowMessageBox(TForm* owner, const MessageBoxRequest& request) {
    // Only MB_YESNO gives Yes and No buttons; every other button choice shows a single OK.
    const bool question = (request.flags & MB_BUTTONMASK) == MB_YESNO;
    if (!owner) owner = Application().MainForm();
    // A hidden owner is not used as the parent, so the box is not tied to a window that cannot be
    // seen.
    QWidget* parent = owner && owner->Window()->isVisible() ? owner->Window() : nullptr;
    QMessageBox box(IconOf(request.flags), ToQt(request.caption), ToQt(request.text),
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    if (question) box.setDefaultButton(QMessageBox::Yes);
    if (request.checked) box.setCheckBox(new QCheckBox(ToQt(request.checkText)));
    Application().BeginNestedLoop();
    const int answer = box.exec();
    Application().EndNestedLoop();
    // checkBox() exists only when request.checked was set, which matches the setCheckBox call
    // above.
    if (request.checked) *request.checked = box.checkBox()->isChecked();
    if (!question) return IDOK;
    // Any answer other than Yes, including closing the box, counts as No.
    return answer == QMessageBox::Yes ? IDYES : IDNO;
}

}  // namespace vcl::native

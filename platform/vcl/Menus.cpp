/*
 * Maps menu items onto toolkit actions. Each menu on the bar is a QMenu whose menuAction its item
 * wraps, and commands are actions added to the parent's submenu. Each item connects its action's
 * triggered signal to OnClick through its own receiver object, so destroying the item ends the
 * connection.
 */
#include "platform/vcl/Menus.h"

#include <QAction>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>

#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/PictureIcons.h"
#include "platform/vcl/QtText.h"

namespace vcl {

TMenuItem::TMenuItem(TMainMenu& menu, XString name, QMenu* submenu, QAction* action)
    : menu_(menu),
      name_(std::move(name)),
      submenu_(submenu),
      action_(action),
      receiver_(std::make_unique<QObject>()) {
    // The lambda captures this. It is disconnected when receiver_ is destroyed along with the
    // item.
    QObject::connect(action_, &QAction::triggered, receiver_.get(), [this] {
        if (OnClick) Application().Guard(OnClick);
    });
}

TMenuItem::~TMenuItem() = default;

void TMenuItem::SetCaption(const XString& caption) {
    action_->setText(ToQt(caption));
}

XString TMenuItem::Caption() const {
    return FromQt(VisibleCaption(action_->text()));
}

void TMenuItem::SetShortCut(const XString& keys) {
    action_->setShortcut(QKeySequence(ToQt(keys), QKeySequence::PortableText));
}

// The icon is looked up only now, from the images set at this moment; a later SetImages does not
// update it.
void TMenuItem::SetImageIndex(int index) {
    imageIndex_ = index;
    const TImageList* images = menu_.Images();
    action_->setIcon(images ? PictureIcon(images->At(index)) : QIcon());
}

void TMenuItem::SetEnabled(bool enabled) {
    action_->setEnabled(enabled);
}
bool TMenuItem::Enabled() const {
    return action_->isEnabled();
}

TMenuItem& TMenuItem::Add(const XString& name) {
    QMenu* parent = submenu_ ? submenu_ : nullptr;
    QAction* action = parent ? parent->addAction(QString()) : new QAction(action_);
    items_.push_back(std::unique_ptr<TMenuItem>(new TMenuItem(menu_, name, nullptr, action)));
    return *items_.back();
}

void TMenuItem::Click() {
    if (action_->isEnabled()) action_->trigger();
}

// Installs the bar as the menu bar of the window's layout, above the client area.
TMainMenu::TMainMenu(TForm& form) : bar_(new QMenuBar(form.Window())) {
    form.Window()->layout()->setMenuBar(bar_);
}

TMainMenu::~TMainMenu() = default;

TMenuItem& TMainMenu::Add(const XString& name) {
    // The text starts empty; calling SetCaption on the returned item fills it in.
    QMenu* submenu = bar_->addMenu(QString());
    items_.push_back(
        std::unique_ptr<TMenuItem>(new TMenuItem(*this, name, submenu, submenu->menuAction())));
    return *items_.back();
}

}  // namespace vcl

// The main menu: a bar of menus, each with commands; an image list gives
// the commands their pictures by index. The menu owns its items; items live
// as long as the menu. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "foundation/XString.h"
#include "platform/vcl/Pictures.h"

class QAction;
class QMenu;
class QMenuBar;
class QObject;

namespace vcl {

class TForm;
class TMainMenu;

// A store of named pictures, addressed by index.
class TImageList {
  public:
    void Add(const XString& name, TStockPicture picture);
    int Count() const { return static_cast<int>(pictures_.size()); }
    TStockPicture At(int index) const;

  private:
    std::vector<std::pair<XString, TStockPicture>> pictures_;
};

class TMenuItem {
  public:
    TMenuItem(const TMenuItem&) = delete;
    TMenuItem& operator=(const TMenuItem&) = delete;
    ~TMenuItem();

    const XString& Name() const { return name_; }
    // "&" before a letter makes it the item's key in its menu (Alt with it
    // on the bar); Caption() is the text as shown.
    void SetCaption(const XString& caption);
    XString Caption() const;
    // A key combination that runs the command from anywhere in the window
    // ("Ctrl+O").
    void SetShortCut(const XString& keys);
    void SetImageIndex(int index);
    int ImageIndex() const { return imageIndex_; }
    void SetEnabled(bool enabled);
    bool Enabled() const;
    // A command below this menu.
    TMenuItem& Add(const XString& name);
    // Runs the command as choosing it does (nothing when disabled).
    void Click();
    std::function<void()> OnClick;
    QAction* Action() const { return action_; }

  private:
    friend class TMainMenu;
    TMenuItem(TMainMenu& menu, XString name, QMenu* submenu, QAction* action);

    TMainMenu& menu_;
    XString name_;
    QMenu* submenu_;  // null for a command
    QAction* action_;
    std::unique_ptr<QObject> receiver_;  // ends the connection with this item
    int imageIndex_ = -1;
    std::vector<std::unique_ptr<TMenuItem>> items_;
};

class TMainMenu {
  public:
    explicit TMainMenu(TForm& form);
    ~TMainMenu();
    TMainMenu(const TMainMenu&) = delete;
    TMainMenu& operator=(const TMainMenu&) = delete;

    // A menu on the bar.
    TMenuItem& Add(const XString& name);
    void SetImages(const TImageList* images) { images_ = images; }
    const TImageList* Images() const { return images_; }
    QMenuBar* Bar() const { return bar_; }

  private:
    QMenuBar* bar_;
    const TImageList* images_ = nullptr;
    std::vector<std::unique_ptr<TMenuItem>> items_;
};

}  // namespace vcl

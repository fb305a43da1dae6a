// The main menu: a bar of menus, each with commands; an image list gives
// the commands their pictures by index. The menu owns its items; items live
// as long as the menu. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/XString.h"
#include "platform/vcl/Pictures.h"

#ifdef _WIN32
struct HMENU__;
#else
class QAction;
class QMenu;
class QMenuBar;
class QObject;
#endif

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
#ifndef _WIN32
    QAction* Action() const {
        return action_;
    }
#endif

  private:
    friend class TMainMenu;
#ifdef _WIN32
    friend struct MenuCommands;
    // The item at position `position` of the menu `parent`.
    TMenuItem(TMainMenu& menu, XString name, HMENU__* parent, int position, uint16_t command);
    // Writes the caption, state and picture into the menu.
    void Update();
#else
    TMenuItem(TMainMenu& menu, XString name, QMenu* submenu, QAction* action);
#endif

    TMainMenu& menu_;
    XString name_;
#ifdef _WIN32
    HMENU__* parent_;
    int position_;
    uint16_t command_;
    HMENU__* submenu_ = nullptr;  // made when the first item is added below this one
    XString caption_;
    XString shortCut_;
    bool enabled_ = true;
#else
    QMenu* submenu_;  // null for a command
    QAction* action_;
    std::unique_ptr<QObject> receiver_;  // ends the connection with this item
#endif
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
#ifdef _WIN32
    HMENU__* Bar() const {
        return bar_;
    }
    TForm& Form() const {
        return form_;
    }
#else
    QMenuBar* Bar() const {
        return bar_;
    }
#endif

  private:
#ifdef _WIN32
    friend struct MenuCommands;
    TForm& form_;
    HMENU__* bar_;
#else
    QMenuBar* bar_;
#endif
    const TImageList* images_ = nullptr;
    std::vector<std::unique_ptr<TMenuItem>> items_;
};

}  // namespace vcl

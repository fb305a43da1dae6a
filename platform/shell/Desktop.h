// What the program asks of the desktop: its colour scheme and contrast
// setting, opening a web address in the browser, and showing a file in the
// file manager. Main thread only; the questions wait at most a second for an
// answer.
#pragma once

#include <functional>
#include <optional>

#include "foundation/XString.h"

namespace shell {

enum class ColorScheme { NoAnswer, Light, Dark };

// The desktop portal's org.freedesktop.appearance color-scheme (1 dark),
// else GNOME's color-scheme setting ('prefer-dark'), else NoAnswer.
ColorScheme DesktopColorScheme();

// The portal's contrast setting (1 high), else GNOME's high-contrast
// setting; nothing when neither answers.
std::optional<bool> DesktopHighContrast();

// Hands the address to the desktop's browser; the page itself is not waited
// for. False when no browser could be started.
bool OpenUrl(const XString& url);

// Opens the file manager with the file selected (org.freedesktop.FileManager1),
// or opens its folder when no file manager answers on the bus.
void ShowInFileManager(const XString& path);

// For tests: receives the addresses and paths in place of the desktop. An
// empty function restores the desktop.
void SetDesktopActionsForTesting(
    std::function<void(const char* action, const XString& target)> sink);

}  // namespace shell

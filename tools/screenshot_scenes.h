// The windows the screenshot tools take pictures of: the options and the
// file order window, and the main window busy with a job, in each look
// asked for. Each tool brings its own way of saving a shown form.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/Form.h"

// A look's style index (as the options window stores it) and its name.
using ScreenshotLook = std::pair<int, std::string>;

// Saves the shown form under a name such as "options-dark"; false on failure.
using SaveScreenshot = std::function<bool(vcl::TForm& form, const std::string& name)>;

// inputs: '|'-separated names the windows show. False when any picture failed.
bool ShootScenes(const std::vector<ScreenshotLook>& looks, const XString& inputs,
                 const XString& busyInput, const SaveScreenshot& save);

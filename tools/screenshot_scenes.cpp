/*
 * Builds the three forms once, then for each look applies its style index and saves the main,
 * options and sort forms. It then shows the main form busy, first with normal progress and then
 * with error progress. Every save result is combined with &=, so a failed picture does not stop
 * the remaining ones.
 */
#include "tools/screenshot_scenes.h"

#include "app/MyApplication.h"
#include "app/Sort.h"
#include "app/main.h"
#include "app/options.h"
#include "job/TaskbarIndicator.h"

bool ShootScenes(const std::vector<ScreenshotLook>& looks, const XString& inputs,
                 const XString& busyInput, const SaveScreenshot& save) {
    bool ok = true;
    TMainForm mainForm;
    TOptionsForm optionsForm;
    TSortForm sortForm;
    sortForm.LoadList(inputs);
    sortForm.ListView.SetSelected(1);
    for (const auto& [index, look] : looks) {
        ApplyStyle(index);
        const std::string suffix = "-" + look;
        ok &= save(mainForm, "main" + suffix);
        ok &= save(optionsForm, "options" + suffix);
        ok &= save(sortForm, "sort" + suffix);
        // The busy window: a job's display, as the host shows it.
        mainForm.SetInputs(inputs);
        mainForm.SetBusy(true);
        mainForm.SetStatusText(u"Processing: " + busyInput);
        mainForm.SetProgressBar(kProgressNormal, 42, 100);
        ok &= save(mainForm, "main-busy" + suffix);
        mainForm.SetProgressBar(kProgressError, 60, 100);
        ok &= save(mainForm, "main-read-error" + suffix);
        // Returning the main form to idle here matters, because the next look's first picture is
        // the idle main window.
        mainForm.SetBusy(false);
        mainForm.SetInputs(u"");
        mainForm.SetStatusText(u"Ready when you are. Start with selecting a VOB or VRO file");
    }
    return ok;
}

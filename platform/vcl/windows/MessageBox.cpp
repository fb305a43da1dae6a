// The message box on MessageBoxW; with a check box on the task dialog, when
// the common controls in use have one.
#include "platform/vcl/MessageBox.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/NativeUi.h"
#include "platform/vcl/windows/Win32Internal.h"
#include "platform/vcl/windows/WindowClasses.h"

#include <commctrl.h>

namespace vcl::native {

namespace {

using win::Wide;

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// Only version 6 of the common controls (chosen by the manifest) has task
// dialogs; without them the box goes without its check box.
TaskDialogIndirectFunction TaskDialogIndirectOrNull() {
    static const TaskDialogIndirectFunction function = [] {
        HMODULE library = LoadLibraryW(L"comctl32.dll");
        return library ? reinterpret_cast<TaskDialogIndirectFunction>(
                             reinterpret_cast<void*>(GetProcAddress(library, "TaskDialogIndirect")))
                       : nullptr;
    }();
    return function;
}

HICON StockIcon(unsigned flags) {
    const auto load = [](const void* id) {
        return LoadIconW(nullptr, MAKEINTRESOURCEW(reinterpret_cast<ULONG_PTR>(id)));
    };
    switch (flags & MB_ICONMASK) {
        case MB_ICONERROR:
            return load(IDI_ERROR);
        case MB_ICONQUESTION:
            return load(IDI_QUESTION);
        case MB_ICONWARNING:
            return load(IDI_WARNING);
        case MB_ICONINFORMATION:
            return load(IDI_INFORMATION);
        default:
            return nullptr;
    }
}

// The box with its check box; false when there are no task dialogs here.
bool AskWithCheckBox(HWND owner, const MessageBoxRequest& request, bool question, int& answer) {
    const TaskDialogIndirectFunction taskDialog = TaskDialogIndirectOrNull();
    if (!taskDialog) return false;
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    config.dwFlags =
        TDF_POSITION_RELATIVE_TO_WINDOW | (question ? 0 : TDF_ALLOW_DIALOG_CANCELLATION);
    config.dwCommonButtons = question ? TDCBF_YES_BUTTON | TDCBF_NO_BUTTON : TDCBF_OK_BUTTON;
    config.nDefaultButton = question ? IDYES : IDOK;
    config.pszWindowTitle = Wide(request.caption);
    config.pszContent = Wide(request.text);
    config.pszVerificationText = Wide(request.checkText);
    if (HICON icon = StockIcon(request.flags)) {
        config.dwFlags |= TDF_USE_HICON_MAIN;
        config.hMainIcon = icon;
    }
    int button = 0;
    BOOL checked = FALSE;
    if (FAILED(taskDialog(&config, &button, nullptr, &checked))) return false;
    answer = button;
    *request.checked = checked != FALSE;
    return true;
}

}  // namespace

int ShowMessageBox(TForm* owner, const MessageBoxRequest& request) {
    const bool question = (request.flags & MB_BUTTONMASK) == MB_YESNO;
    HWND window = win::FormHandle(owner ? owner : Application().MainForm());
    if (window && !IsWindowVisible(window)) window = nullptr;

    Application().BeginNestedLoop();
    int answer = 0;
    if (!request.checked || !AskWithCheckBox(window, request, question, answer)) {
        // Without an owner the box still keeps the program's windows waiting.
        const UINT flags = (request.flags & (MB_BUTTONMASK | MB_ICONMASK)) |
                           (window ? 0u : static_cast<UINT>(MB_TASKMODAL));
        answer = MessageBoxW(window, Wide(request.text), Wide(request.caption), flags);
    }
    Application().EndNestedLoop();
    if (!question) return IDOK;
    return answer == IDYES ? IDYES : IDNO;
}

}  // namespace vcl::native

// The parts of the application object both window backends share: the one
// instance, and the road of an exception from an event handler to the box.
#include <utility>

#include "platform/vcl/Application.h"
#include "platform/vcl/MessageBox.h"

namespace vcl {

TApplication& TApplication::Instance() {
    static TApplication application;
    return application;
}

Exception TApplication::ToException(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const Exception& e) {
        return e;
    } catch (const std::exception& e) {
        return Exception(XString::FromUtf8(e.what()));
    } catch (...) {
        return Exception(XString());
    }
}

void TApplication::HandleException(std::exception_ptr error) {
    const Exception e = ToException(std::move(error));
    if (OnException) {
        try {
            OnException(e);
            return;
        } catch (...) {
            // The hook itself failed: fall back to the standard box.
        }
    }
    ShowException(e);
}

void TApplication::ShowException(const Exception& error) {
    MessageBox(mainForm_, error.Message(), title_, MB_OK | MB_ICONERROR);
}

}  // namespace vcl

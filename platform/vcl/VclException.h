// The platform exception: what event handlers throw to have the application
// show a message, and what every other thrown object is turned into before
// it reaches the application's exception handler.
#pragma once

#include <exception>
#include <string>

#include "foundation/XString.h"

namespace vcl {

class Exception : public std::exception {
  public:
    explicit Exception(XString message) : message_(std::move(message)), utf8_(message_.ToUtf8()) {}
    const XString& Message() const { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

  private:
    XString message_;
    std::string utf8_;
};

}  // namespace vcl

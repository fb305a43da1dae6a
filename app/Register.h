// The settings store: named values below one key of the product. A store is
// short-lived: a caller creates it, reads or writes a few values and
// destroys it; nothing is kept between stores. No operation throws: a read
// that cannot be served returns the caller's default, and a write tells
// whether it was done.
#pragma once

#include <cstdint>

#include "foundation/XString.h"

class Register {
  public:
    virtual ~Register() = default;

    // Non-zero when written: the value itself, or 1 for the value 0.
    virtual int32_t WriteInteger(const XString& name, int32_t value) = 0;
    virtual bool WriteString(const XString& name, const XString& value) = 0;
    // Stored as the integer 1 or 0.
    virtual bool WriteBool(const XString& name, bool value) = 0;
    // The same for a Win32-style BOOL: any non-zero value is true.
    virtual bool WriteBool(const XString& name, int value) = 0;
    // The text, or an empty string.
    virtual XString ReadString(const XString& name) const = 0;
    virtual XString ReadString(const XString& name, const XString& defaultValue) const = 0;
    // True for any non-zero integer.
    virtual bool ReadBool(const XString& name, bool defaultValue) const = 0;
    virtual int32_t ReadInteger(const XString& name, int32_t defaultValue) const = 0;
    virtual bool ValueExists(const XString& name) const = 0;
    virtual bool KeyExists(const XString& name) const = 0;
    // Deletes the subkey and everything below it.
    virtual bool DeleteKey(const XString& name) = 0;
};

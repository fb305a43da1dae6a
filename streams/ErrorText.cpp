/*
 * Turns a Win32 error code into the English sentence the system uses for it. Only the codes listed
 * get a fixed text, and every other code gets a numbered fallback.
 */
#include "streams/ErrorText.h"

#include "platform/win32/Win32Types.h"

XString ErrorText(uint32_t errorCode) {
    switch (errorCode) {
        case win32::ERROR_FILE_NOT_FOUND:
            return u"The system cannot find the file specified.";
        case win32::ERROR_PATH_NOT_FOUND:
            return u"The system cannot find the path specified.";
        // Too many open files is shown to the user only as a file that could not be opened.
        case win32::ERROR_TOO_MANY_OPEN_FILES:
            return u"The system cannot open the file.";
        case win32::ERROR_ACCESS_DENIED:
            return u"Access is denied.";
        case win32::ERROR_NOT_ENOUGH_MEMORY:
            return u"Not enough memory resources are available to process this command.";
        case win32::ERROR_WRITE_PROTECT:
            return u"The media is write protected.";
        case win32::ERROR_CRC:
            return u"Data error (cyclic redundancy check).";
        case win32::ERROR_SHARING_VIOLATION:
            return u"The process cannot access the file because it is being used by another "
                   u"process.";
        case win32::ERROR_DISK_FULL:
            return u"There is not enough space on the disk.";
        case win32::ERROR_FILE_EXISTS:
        // Both "exists" codes share one message, so the user sees no difference between them.
        case win32::ERROR_ALREADY_EXISTS:
            return u"The file exists.";
        case win32::ERROR_FILENAME_EXCED_RANGE:
            return u"The filename or extension is too long.";
        case win32::ERROR_FILE_TOO_LARGE:
            return u"The file size exceeds the limit allowed and cannot be saved.";
        case win32::ERROR_BROKEN_PIPE:
            return u"The pipe has been ended.";
        case win32::ERROR_DIRECTORY:
            return u"The directory name is invalid.";
        // Any code not listed is shown in decimal, for example 1234 gives "System error 1234.".
        default:
            return XString::Formatted(u"System error %u.", static_cast<unsigned>(errorCode));
    }
}

/*
 * Thin wrappers over Win32 file attributes and file identity. ApiPathName returns the name
 * unchanged, so each call hands the system the name as written.
 */
#include "streams/PathAttributes.h"

#include "platform/win32/Win32File.h"
#include "streams/NamePrefixes.h"

#include <cstring>

// These checks tie the PathAttribute words to the Win32 values, so they pass to and from the
// system unconverted.
static_assert(PathAttribute::kReadOnly == win32::FILE_ATTRIBUTE_READONLY);
static_assert(PathAttribute::kHidden == win32::FILE_ATTRIBUTE_HIDDEN);
static_assert(PathAttribute::kDirectory == win32::FILE_ATTRIBUTE_DIRECTORY);
static_assert(PathAttribute::kNormal == win32::FILE_ATTRIBUTE_NORMAL);
static_assert(PathAttribute::kInvalid == win32::INVALID_FILE_ATTRIBUTES);

XString ApiPathName(const XString& name) {
    return name;
}

uint32_t GetPathAttributes(const XString& name) {
    return win32::GetFileAttributesW(ApiPathName(name).c_str());
}

bool SetPathAttributes(const XString& name, uint16_t attributes) {
    // An empty attribute set changes nothing and counts as success.
    if (attributes == 0) return true;
    return win32::SetFileAttributesW(ApiPathName(name).c_str(), attributes) != 0;
}

bool IsSameFile(const XString& a, const XString& b) {
    using namespace win32;
    // Each name is opened with no access and full sharing, so others' open handles do not block
    // it. Backup semantics let folders open too. Prefixes are stripped first.
    auto identify = [](const XString& name, FILE_ID_INFO& id) {
        XString path = ApiPathName(PathWithoutPrefixes(name));
        HANDLE file =
            CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        // A name that cannot be opened is never the same file as anything, and when the first name
        // fails the second is not opened at all.
        if (file == InvalidHandleValue()) return false;
        bool known = GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id) != 0;
        CloseHandle(file);
        return known;
    };
    FILE_ID_INFO first;
    FILE_ID_INFO second;
    // One file means the same volume serial number and the same file-id bytes.
    return identify(a, first) && identify(b, second) &&
           first.VolumeSerialNumber == second.VolumeSerialNumber &&
           std::memcmp(first.FileId.Identifier, second.FileId.Identifier,
                       sizeof first.FileId.Identifier) == 0;
}

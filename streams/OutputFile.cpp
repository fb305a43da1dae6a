#include "streams/OutputFile.h"

#include "platform/os/PathRules.h"
#include "platform/win32/Win32File.h"
#include "streams/PathAttributes.h"

using namespace win32;

namespace {

// What the target is now: absent, a regular file, or something written in place. For an
// existing file, *resolved (when given) receives its path with every link followed, so that a
// link keeps pointing to the file that is written.
enum class TargetKind { Absent, Regular, Special };

XString FollowLinks(const XString& name) {
    char16_t path[4096];
    const DWORD length = ResolveLinksW(ApiPathName(name).c_str(), path, 4096);
    return length > 0 && length < 4096 ? XString(path, length) : name;
}

TargetKind KindOf(const XString& target, XString* resolved = nullptr) {
    // Opened without access: this neither blocks on a FIFO nor disturbs a device.
    HANDLE probe = CreateFileW(ApiPathName(target).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe == InvalidHandleValue()) {
        // A link to a file not made yet: the file is made where it points.
        if (resolved != nullptr) *resolved = FollowLinks(*resolved);
        return TargetKind::Absent;
    }
    const DWORD type = GetFileType(probe);
    if (resolved != nullptr && type == FILE_TYPE_DISK) {
        char16_t path[4096];
        const DWORD length = GetFinalPathNameByHandleW(probe, path, 4096, 0);
        if (length > 0 && length < 4096) *resolved = XString(path, length);
    }
    CloseHandle(probe);
    return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE ? TargetKind::Special
                                                            : TargetKind::Regular;
}

// The folder part of a name ("." when it has none) and the name within it. Windows takes '/' as
// well as its own separator.
void SplitName(const XString& name, XString& folder, XString& leaf) {
    uint32_t slash = name.RFind(u'/');
    const uint32_t own = name.RFind(os::kPathSeparator);
    if (own != XString::npos && (slash == XString::npos || own > slash)) slash = own;
    if (slash == XString::npos) {
        folder = u".";
        leaf = name;
    } else {
        folder = slash == 0 ? XString(u"/") : name.Substr(0, slash);
        leaf = name.Substr(slash + 1);
    }
}

}  // namespace

bool OutputFile::SameTarget(const XString& a, const XString& b) {
    if (a == b || IsSameFile(a, b)) return true;
    XString folderA, leafA, folderB, leafB;
    SplitName(a, folderA, leafA);
    SplitName(b, folderB, leafB);
    return leafA == leafB && !leafA.empty() && IsSameFile(folderA, folderB);
}

bool OutputFile::WrittenInPlace(const XString& targetName) {
    return KindOf(targetName) == TargetKind::Special;
}

XString OutputFile::PartialName(const XString& target) {
    return target + u".packwright-partial";
}

OutputFile::OutputFile(const XString& targetName, uint32_t flags) : target(targetName) {
    const TargetKind kind = KindOf(targetName, &target);
    partial = PartialName(target);
    if (kind == TargetKind::Special) {
        direct = true;
        stream = std::make_unique<WinAPIFileStream>(target, GENERIC_WRITE,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                    OPEN_EXISTING, flags, nullptr);
        if (!stream->IsOpen()) {
            error = stream->lastError;
            stream.reset();
        }
        return;
    }
    // A run that opened the partial file just before another renamed it got the finished
    // output: it must let go and open the name anew.
    for (int attempt = 0; attempt < 8 && !busy; ++attempt) {
        if (OpenPartial(flags)) return;
    }
    stream.reset();
}

bool OutputFile::OpenPartial(uint32_t flags) {
    // Shared for deleting too: the partial file is renamed or deleted while it is still open.
    stream = std::make_unique<WinAPIFileStream>(
        partial, GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
        flags | FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!stream->IsOpen()) {
        error = stream->lastError;
        return false;
    }
    OVERLAPPED first{};
    if (!LockFileEx(stream->Handle(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                    &first)) {
        error = GetLastError();
        busy = error == ERROR_LOCK_VIOLATION;
        return false;
    }
    if (!IsSameFile(partial, stream->FinalPath(0))) {
        error = ERROR_SHARING_VIOLATION;
        return false;
    }
    // What a killed run left behind is of no use.
    stream->SetSize(0);
    if (stream->Size() != 0) {
        error = stream->lastError;
        DeleteFileW(ApiPathName(partial).c_str());
        return false;
    }
    return true;
}

OutputFile::~OutputFile() {
    if (stream) Discard();
}

bool OutputFile::Commit() {
    if (!stream) return false;
    if (direct) {
        Close();
        return true;
    }
    // Cut what the stream left beyond its position, then make the data durable before the name.
    const uint64_t length = stream->Pos();
    stream->SetSize(length);
    bool ok = stream->Size() == length;
    if (!ok) {
        error = stream->lastError;
    } else if (!stream->Flush()) {
        ok = false;
        error = GetLastError();
    }
    if (ok) {
        const XString to = ApiPathName(target);
        const XString from = ApiPathName(partial);
        ok = GetPathAttributes(target) != PathAttribute::kInvalid
                 ? ReplaceFileW(to.c_str(), from.c_str(), nullptr, 0, nullptr, nullptr)
                 : MoveFileExW(from.c_str(), to.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!ok) error = GetLastError();
    }
    if (!ok) {
        Discard();
        return false;
    }
    Close();
    return true;
}

void OutputFile::Discard() {
    if (!stream) return;
    // Removed while still locked, so that no other run can have taken it over.
    if (!direct) DeleteFileW(ApiPathName(partial).c_str());
    Close();
}

void OutputFile::Close() {
    stream.reset();
}

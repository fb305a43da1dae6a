// OutputFile: one output of a conversion, written so that a failure never costs the file that
// was there before.
//
// A regular (or not yet existing) target is written to a partial file beside it, named
// PartialName(target), which takes the target's name by one atomic rename in Commit(), after
// its data are flushed to the disk; a replaced file keeps its permission bits. Until then the
// target is untouched, also when the process is killed (the partial file stays behind under
// its recognisable name and is reused by the next run). The partial file is locked for the
// whole conversion, so a second process writing the same output is refused at once.
//
// A target that is not a regular file (a character device such as /dev/null, a FIFO, a pipe
// on standard output) is written directly, opened write-only and never truncated.
//
// Ownership and lifetime: owns the stream; the destructor discards what was not committed.
// Collect every transfer issued on Stream() before Commit(), Discard() or destruction.
// Threading: one thread.
#pragma once

#include "foundation/XString.h"
#include "streams/WinAPIFileStream.h"

#include <cstdint>
#include <memory>

class OutputFile {
  public:
    // flags: OpenFlag words for the stream (kOverlapped).
    OutputFile(const XString& target, uint32_t flags);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool IsOpen() const { return stream != nullptr; }
    // The open failed because another process writes this output.
    bool Busy() const { return busy; }
    // Written in place: the target is not a regular file.
    bool Direct() const { return direct; }
    WinAPIFileStream& Stream() { return *stream; }
    // Flushes the data and gives them the target's name; false (Error() set) when that failed,
    // and then the partial file is removed and the target left as it was.
    bool Commit();
    // Removes the partial file; the target stays as it was.
    void Discard();
    // Win32 code of the last failure (opening, writing, committing).
    uint32_t Error() const { return error; }

    static XString PartialName(const XString& target);
    // The target exists and is not a regular file (a device, a FIFO, a pipe).
    static bool WrittenInPlace(const XString& target);
    // Whether two output names reach one file: equal names, two names of one existing file, or
    // one name in one folder reached by two paths.
    static bool SameTarget(const XString& a, const XString& b);

  private:
    bool OpenPartial(uint32_t flags);
    void Close();

    XString target;
    XString partial;
    std::unique_ptr<WinAPIFileStream> stream;
    bool busy = false;
    bool direct = false;
    uint32_t error = 0;
};

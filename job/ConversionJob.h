// ConversionJob: one press of the convert button. Checks that every input opens and that no
// output is one of the inputs, scales the progress display, then produces the outputs one after
// the other (one per input, or one joined output): each through its own StreamAnalyzer, reading
// the inputs as one joined stream in chunks of kChunkSize with one overlapped read and one
// overlapped write in flight. An input that is a RIFF/CDXA file (a Video CD's .DAT) is read in
// file bytes like any other, and only the user data of its sectors reaches the analyzer.
//
// An input named through the open-file prompt is asked for once, at the start of Run(); the
// files picked then (several with the prompt's "m" option) are the ones checked, measured and
// converted, in order, as that input's members.
//
// Unreadable input stretches are skipped a chunk at a time, never past the end of the file they
// lie in. A user's abort (ConversionHost::TakeAbortRequest), a failed write or an output that
// cannot be created ends the job after the current output, which keeps what was written, ended
// by a program end code. Every output is cut to its new length, so an older, longer file of the
// same name loses its tail.
//
// Use: the window switches itself to busy, runs Run(), then returns to idle. A second press
// while Run() is inside ConversionHost::ProcessMessages only requests the abort.
//
// Lifetime and threading: the job lives for one Run() on the user-interface thread; it keeps a
// reference to the host and copies of the lists and the overwrite policy. Files are open only
// while their output is produced.
#pragma once

#include "job/ConversionHost.h"
#include "job/FileLists.h"
#include "job/OverwriteRule.h"
#include "job/SectorReread.h"

#include <cstdint>
#include <memory>
#include <vector>

class XMultiFileStream;
class WinAPIFileStream;
class StreamAnalyzer;

// How a job ended, mildest first; a job that met several of these reports the last one.
enum class ConversionOutcome {
    Completed,                // every output written whole
    CompletedWithReadErrors,  // written, but unreadable input bytes were skipped
    OutputSkipped,            // an existing output was kept at the overwrite rule
    Aborted,                  // the user aborted before all outputs were written
    Failed,  // an input inaccessible or lost, an output that is an input or cannot be
             // created, a failed write
};

struct ConversionSummary {
    ConversionOutcome outcome = ConversionOutcome::Completed;
    int32_t outputsWritten = 0;  // converted to the end of their input
    int32_t outputsSkipped = 0;  // kept at the overwrite rule
    uint64_t bytesSkipped = 0;   // unreadable input bytes left out
};

class ConversionJob {
  public:
    static constexpr uint32_t kChunkSize = 524288;

    ConversionJob(ConversionHost& host, const FileLists& lists, const OverwritePolicy& policy);
    ~ConversionJob();
    ConversionJob(const ConversionJob&) = delete;
    ConversionJob& operator=(const ConversionJob&) = delete;

    ConversionOutcome Run();
    const ConversionSummary& Summary() const { return summary; }

  private:
    struct OutputState;

    void AnswerPrompts();
    // The member names of inputs [first, first + count), in order.
    std::vector<XString> MemberNames(int32_t first, int32_t count) const;
    bool CheckInputsAndScale();
    bool OutputIsAnInput(XString& outputName, XMultiFileStream& inputs) const;
    bool OutputNamedTwice(XString& outputName) const;
    XString InputNamesOf(int32_t index) const;
    void ShowOutputIsInput(const XString& outputName);
    void ShowWriteFailure(const XString& outputName, uint32_t error, bool direct);
    void ShowFailure(const XString& caption, const XString& text);
    void ProduceOutput(int32_t index);
    void RunCycle(OutputState& out);
    bool WaitForRead(OutputState& out);
    bool InputEnded(OutputState& out);
    void ReadFailed(OutputState& out, uint32_t got);
    std::vector<SectorReread::Run> RereadSectors(OutputState& out);
    void ShowReadError(OutputState& out);
    bool AnalyzeAndWrite(OutputState& out, uint64_t at, const uint8_t* data, uint32_t length);
    void FinalRun(OutputState& out);
    void FinishOutput(OutputState& out, int32_t index);
    void TakeAbort();
    void LeaveWork();
    void FailAndStop();
    void Meet(ConversionOutcome outcome);
    bool Halted() const { return state != JobState::Running; }
    ConversionOutcome Outcome() const;

    ConversionHost& host;
    const FileLists lists;
    OverwritePolicy policy;  // an answer given for the rest of the outputs changes it
    ConversionSummary summary;
    // Per input, the names it stands for once its prompt is answered (none: cancelled).
    std::vector<std::vector<XString>> inputMembers;
    // The inputs opened by the check stay open for the job: a FIFO's writer is never left
    // without a reader between the check and the conversion.
    std::unique_ptr<XMultiFileStream> heldInputs;

    // Whether the job goes on. It moves forward only: a failure stops it; the user's abort stops
    // it too and turns into Aborted once an output is left unfinished or not started (an abort
    // during the last chunk of the last output leaves nothing undone).
    enum class JobState {
        Running,
        Failed,          // a failure: no further chunk or output
        AbortRequested,  // the user's abort: no further chunk or output
        Aborted,         // the user's abort, with work left undone
    };

    uint64_t bytesDone = 0;
    int32_t progressState = kProgressNormal;
    JobState state = JobState::Running;
    // The worst of failures, skipped outputs and read errors met so far.
    ConversionOutcome met = ConversionOutcome::Completed;
};

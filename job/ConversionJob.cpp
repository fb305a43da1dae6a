#include "job/ConversionJob.h"

#include "analyzer/StreamAnalyzer.h"
#include "foundation/Logger.h"
#include "streams/CdxaMembers.h"
#include "streams/ErrorText.h"
#include "streams/IORequest.h"
#include "streams/OpenByName.h"
#include "streams/OutputFile.h"
#include "streams/PathAttributes.h"
#include "streams/WinAPIFileStream.h"
#include "streams/XMultiFileStream.h"

#include <algorithm>
#include <cinttypes>
#include <memory>
#include <vector>

namespace {

const char16_t kInaccessibleCaption[] = u"File(s) inaccessible";
const char16_t kInaccessibleText[] =
    u"One or more input file(s) are not accessible\n\nWere they deleted, moved or renamed "
    u"meanwhile ?                                 \nHas another application opened them with "
    u"exclusive rights ?\n\nPlease check, conversion has been aborted";
const char16_t kOutputErrorCaption[] = u"File Access / Creation error";
const char16_t kStatusAborted[] = u"Conversion Aborted";
const char16_t kStatusCompleted[] = u"Conversion Completed";
const char16_t kStatusProcessing[] = u"Processing: ";

using InputStream = MultiFileStream<WinAPIFileStream>;

// All named inputs as one stream; names that do not open are left out.
std::unique_ptr<InputStream> OpenInputs(const std::vector<XString>& names, uint32_t flags) {
    auto stream = std::make_unique<InputStream>(names.empty() ? XString() : names[0],
                                                OpenMode::kReadShared, flags);
    for (size_t i = 1; i < names.size(); ++i)
        stream->AddFile(names[i], OpenMode::kReadShared, flags);
    return stream;
}

bool EveryInputOpen(InputStream& stream, size_t nameCount) {
    if (stream.MemberCount() != nameCount || nameCount == 0) return false;
    for (uint32_t i = 0; i < stream.MemberCount(); ++i)
        if (!stream.Member(i)->IsOpen()) return false;
    return true;
}

// The index of the first input whose view window lies outside its file (it would convert as
// an empty input), or -1.
int32_t WindowOutside(XMultiFileStream& inputs) {
    for (uint32_t i = 0; i < inputs.MemberCount(); ++i) {
        XFileStream& member = *inputs.Member(i);
        const bool windowed = member.Start() != 0 || member.Trim() != 0;
        if (windowed && member.SizeKnown() && member.Size() == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

// Whether a file the stream opened is the named file (a prompted name is known only then).
bool AnyMemberIs(XMultiFileStream& stream, const XString& fileName) {
    for (uint32_t i = 0; i < stream.MemberCount(); ++i)
        if (IsSameFile(fileName, stream.Member(i)->Name())) return true;
    return false;
}

// The first input that does not open and the system's reason, each on a line of its own.
XString FirstInaccessible(const std::vector<XString>& names) {
    for (const XString& name : names) {
        std::unique_ptr<InputStream> probe = OpenInputs({name}, 0);
        if (!EveryInputOpen(*probe, 1)) return u"\n\n" + name + u"\n" + ErrorText(probe->lastError);
    }
    return XString();
}

const XString& CurrentMemberName(XMultiFileStream& input) {
    XFileStream* member = input.Current();
    return member != nullptr ? member->Name() : input.Name();
}

}  // namespace

// Streams, requests, analyzer and buffers of the output being produced; they live exactly as
// long as that output. Members are destroyed in reverse order: the requests, which wait for a
// transfer still in flight, go before the buffers and streams they use.
struct ConversionJob::OutputState {
    std::unique_ptr<InputStream> input;
    std::unique_ptr<OutputFile> output;
    std::unique_ptr<uint8_t[]> readBuffer;
    // Only when a member is a CDXA file: its sectors' user data, taken from readBuffer.
    std::unique_ptr<CdxaMembers> cdxa;
    std::unique_ptr<uint8_t[]> userData;
    std::unique_ptr<uint8_t[]> areas[2];
    std::unique_ptr<StreamAnalyzer> analyzer;
    std::unique_ptr<IORequest> readRequest;
    std::unique_ptr<IORequest> writeRequest;
    int currentArea = 0;
    bool writeFailed = false;
    uint32_t writeError = 0;    // the system's code of the first failed write
    uint64_t bytesRead = 0;     // input bytes that reached the analyzer
    uint64_t bytesWritten = 0;  // output bytes the analyzer made
    bool packHeadersKept = true;
    bool inputStuck = false;
    bool endOfData = false;  // a read found the end of an input without a known size
    bool cancelled = false;  // an abort ended a wait for data

    uint8_t* Area() { return areas[currentArea].get(); }
    // Waits for the write in flight; a failure is kept with its reason.
    bool WaitForWrite() {
        if (writeRequest->Wait()) return true;
        if (!writeFailed) writeError = output->Stream().lastError;
        writeFailed = true;
        return false;
    }
};

ConversionJob::ConversionJob(ConversionHost& jobHost, const FileLists& fileLists,
                             const OverwritePolicy& overwritePolicy)
    : host(jobHost), lists(fileLists), policy(overwritePolicy) {}

ConversionJob::~ConversionJob() = default;

ConversionOutcome ConversionJob::Run() {
    AnswerPrompts();
    const bool usable = CheckInputsAndScale();

    bytesDone = 0;
    progressState = kProgressNormal;
    host.ShowProgress(0, kProgressNormal);

    int32_t index = 0;
    if (usable) {
        for (; index < lists.OutputCount() && !Halted(); ++index)
            ProduceOutput(index);
    }
    if (index < lists.OutputCount()) LeaveWork();
    if (state == JobState::Aborted) host.SetStatusText(kStatusAborted);
    heldInputs.reset();
    summary.outcome = Outcome();
    return summary.outcome;
}

void ConversionJob::ShowFailure(const XString& caption, const XString& text) {
    host.Taskbar().SetTaskbarState(kProgressError);
    host.Taskbar().SetTaskbarValue(100, 100);
    host.ProcessMessages();
    host.ShowWarning(caption, text);
    host.SetStatusText(kStatusAborted);
    FailAndStop();
}

// An input named through the open-file prompt is asked for once per job: the files picked then
// are the ones checked, measured and converted.
void ConversionJob::AnswerPrompts() {
    inputMembers.clear();
    for (int32_t i = 0; i < lists.InputCount(); ++i)
        inputMembers.push_back(AnswerPrompt(lists.InputName(i)));
}

std::vector<XString> ConversionJob::MemberNames(int32_t first, int32_t count) const {
    std::vector<XString> names;
    for (int32_t i = first; i < first + count && i < static_cast<int32_t>(inputMembers.size()); ++i)
        names.insert(names.end(), inputMembers[i].begin(), inputMembers[i].end());
    return names;
}

// Every input must open, and no output may be one of them: writing it would destroy the input
// while it is read. The joined size of the inputs scales the progress display.
bool ConversionJob::CheckInputsAndScale() {
    bool everyPromptAnswered = true;
    for (const std::vector<XString>& members : inputMembers)
        if (members.empty()) everyPromptAnswered = false;
    const std::vector<XString> names = MemberNames(0, lists.InputCount());
    std::unique_ptr<InputStream> check = OpenInputs(names, 0);
    bool usable = everyPromptAnswered && EveryInputOpen(*check, names.size());
    if (!usable) {
        ShowFailure(kInaccessibleCaption, kInaccessibleText + FirstInaccessible(names));
    } else if (const int32_t outside = WindowOutside(*check); outside >= 0) {
        ShowFailure(kInaccessibleCaption,
                    u"The window of following input file lies outside the file:\n\n" +
                        lists.InputName(outside) +
                        u"\n\nPlease check its start and trim.\n\nConversion will be aborted");
        usable = false;
    } else {
        XString outputName;
        if (OutputIsAnInput(outputName, *check)) {
            ShowOutputIsInput(outputName);
            usable = false;
        } else if (OutputNamedTwice(outputName)) {
            ShowFailure(kOutputErrorCaption,
                        u"Following output file is named more than once in this job:\n\n" +
                            outputName +
                            u"\n\nPlease choose another name.\n\nConversion will be aborted");
            usable = false;
        }
    }
    ProgressScale scale = ProgressScaleFor(check->Size());
    scale.totalKnown = check->SizeKnown();
    host.SetProgressScale(scale);
    heldInputs = std::move(check);
    return usable;
}

bool ConversionJob::OutputIsAnInput(XString& outputName, XMultiFileStream& inputs) const {
    for (int32_t o = 0; o < lists.OutputCount(); ++o) {
        outputName = lists.OutputName(o);
        for (int32_t i = 0; i < lists.InputCount(); ++i) {
            const XString inputName = lists.InputName(i);
            if (outputName == inputName || IsSameFile(outputName, inputName)) return true;
        }
        if (AnyMemberIs(inputs, outputName)) return true;
    }
    return false;
}

// The inputs that make output index, as the user named them.
XString ConversionJob::InputNamesOf(int32_t index) const {
    if (lists.OutputCount() != 1) return lists.InputName(index);
    XString names = lists.InputName(0);
    for (int32_t i = 1; i < lists.InputCount(); ++i)
        names += u", " + lists.InputName(i);
    return names;
}

// Two outputs that reach one file: the second would silently replace the first.
bool ConversionJob::OutputNamedTwice(XString& outputName) const {
    for (int32_t o = 1; o < lists.OutputCount(); ++o) {
        outputName = lists.OutputName(o);
        for (int32_t p = 0; p < o; ++p) {
            if (OutputFile::SameTarget(outputName, lists.OutputName(p))) return true;
        }
    }
    return false;
}

void ConversionJob::ShowOutputIsInput(const XString& outputName) {
    ShowFailure(kOutputErrorCaption,
                u"Following output file is also one of the input files:\n\n" + outputName +
                    u"\n\nPlease choose another name.\n\nConversion will be aborted");
}

void ConversionJob::ProduceOutput(int32_t index) {
    const XString outputName = lists.OutputName(index);
    if (!MayWriteOutput(outputName, policy, host, bytesDone, progressState,
                        lists.OutputCount() - index - 1, &policy)) {
        ++summary.outputsSkipped;
        Meet(ConversionOutcome::OutputSkipped);
        return;
    }
    // An abort that came in while the question was open leaves an existing file untouched.
    if (host.TakeAbortRequest()) {
        TakeAbort();
        LeaveWork();
        return;
    }

    OutputState out;
    const std::vector<XString> names =
        lists.OutputCount() == 1 ? MemberNames(0, lists.InputCount()) : MemberNames(index, 1);
    host.SetStatusText(kStatusProcessing + lists.InputName(index));
    out.input = OpenInputs(names, OpenFlag::kOverlapped);
    // An input that went away after the check: that output is skipped (or, joined, made
    // without it), and the job reports the failure at its end.
    if (out.input->MemberCount() != names.size()) Meet(ConversionOutcome::Failed);
    if (!out.input->IsOpen()) return;
    if (AnyMemberIs(*out.input, outputName)) {
        ShowOutputIsInput(outputName);
        return;
    }

    out.output = std::make_unique<OutputFile>(outputName, OpenFlag::kOverlapped);
    if (out.output->Busy()) {
        ShowFailure(kOutputErrorCaption,
                    u"Following output file is being written by another conversion:\n\n" +
                        outputName +
                        u"\n\nPlease wait until it has ended.\n\nConversion will be aborted");
        return;
    }
    if (!out.output->IsOpen()) {
        ShowFailure(kOutputErrorCaption, u"Following output file cannot be created:\n\n" +
                                             outputName +
                                             u"\n\nPlease look into that.\nIs the destination "
                                             u"writable ?\n\nConversion will be aborted\n\n" +
                                             ErrorText(out.output->Error()));
        return;
    }

    out.cdxa = std::make_unique<CdxaMembers>(*out.input);
    if (out.cdxa->Any()) {
        out.userData.reset(new uint8_t[kChunkSize + CdxaMembers::maxGrowth]);
    } else {
        out.cdxa.reset();
    }
    out.writeRequest = std::make_unique<IORequest>(&out.output->Stream());
    out.readRequest = std::make_unique<IORequest>(out.input.get());
    out.input->Seek(0);
    if (!out.output->Direct()) out.output->Stream().Seek(0);
    const ExtractOptions switches = host.Switches();
    out.packHeadersKept = switches.PackHeaders;
    out.analyzer = std::make_unique<StreamAnalyzer>(switches);
    out.readBuffer.reset(new uint8_t[kChunkSize]);
    for (auto& area : out.areas)
        area.reset(new uint8_t[StreamAnalyzer::outputAreaSize]);

    RunCycle(out);
    FinalRun(out);
    FinishOutput(out, index);
}

void ConversionJob::RunCycle(OutputState& out) {
    XMultiFileStream& input = *out.input;
    while (!Halted() && !InputEnded(out)) {
        const uint64_t readFrom = input.Pos();
        out.readRequest->Prepare(out.readBuffer.get(), kChunkSize);
        out.readRequest->IssueRead();
        // Without a known size only what was read can be shown, not the chunk under way.
        host.ShowProgress(host.Scale().totalKnown ? bytesDone + kChunkSize : bytesDone,
                          progressState);
        if (progressState != kProgressError)
            host.SetStatusText(kStatusProcessing + CurrentMemberName(input));

        const bool readOk = WaitForRead(out);
        const uint32_t got = out.readRequest->IOByteCnt();
        if (!readOk && got == 0 && (out.endOfData || out.cancelled)) {
            if (LogEnabled(Info))
                Logger::Instance().Log(Info, "Main", "Read::Wait() end of data, Pos = %" PRIu64,
                                       input.Pos());
            break;
        }
        // The readable pieces of what was read, each after a gap or not.
        std::vector<SectorReread::Run> pieces;
        if (got > 0) pieces.push_back({0, got, false});
        if (readOk) {
            if (LogEnabled(Info))
                Logger::Instance().Log(Info, "Main",
                                       "Read::Wait() success, IOByteCnt() = %u, Pos = %" PRIu64,
                                       got, input.Pos());
            bytesDone += got;
            if (progressState == kProgressError || got != kChunkSize)
                host.ShowProgress(bytesDone, kProgressNormal);
            progressState = kProgressNormal;
        } else if (got > 0) {
            ReadFailed(out, got);
        } else {
            pieces = RereadSectors(out);
        }
        // A file that shrank under the job leaves nothing to read or skip: going on would loop.
        if (input.Pos() <= readFrom) {
            out.inputStuck = true;
            FailAndStop();
        }

        // Behind unreadable bytes a structure cut by the gap is dropped, and the output goes on
        // with no end code in between.
        if (pieces.empty()) out.analyzer->DropHeld();
        for (const SectorReread::Run& piece : pieces) {
            if (piece.afterGap) out.analyzer->DropHeld();
            if (!AnalyzeAndWrite(out, readFrom + piece.offset, out.readBuffer.get() + piece.offset,
                                 piece.length))
                break;
        }
        if (host.TakeAbortRequest()) TakeAbort();
    }
}

// One piece of input through the analyzer into the current area, which is then written while
// the next is filled. False when the previous write failed.
bool ConversionJob::AnalyzeAndWrite(OutputState& out, uint64_t at, const uint8_t* data,
                                    uint32_t length) {
    size_t size = length;
    if (out.cdxa) {
        size = out.cdxa->Unwrap(at, data, length, out.userData.get());
        data = out.userData.get();
    }
    uint32_t produced = 0;
    if (size > 0)  // sectors without data leave nothing to analyze
        produced = out.analyzer->Analyze(data, static_cast<int32_t>(size), out.Area());
    if (LogEnabled(Info)) Logger::Instance().Log(Info, "Main", "Analyzer out = %u", produced);
    out.bytesRead += length;
    out.bytesWritten += produced;

    if (!out.WaitForWrite()) {
        FailAndStop();
        return false;
    }
    out.writeRequest->Prepare(out.Area(), produced);
    out.writeRequest->IssueWrite();
    out.currentArea ^= 1;
    return true;
}

// A chunk that could not be read at all: its stretch (never beyond the end of the file it lies
// in) is read again sector by sector, and only unreadable sectors are skipped.
std::vector<SectorReread::Run> ConversionJob::RereadSectors(OutputState& out) {
    XMultiFileStream& input = *out.input;
    const uint32_t readError = input.lastError;
    XFileStream* member = input.Current();
    const uint64_t memberSize = member != nullptr ? member->Size() : 0;
    const uint64_t memberPos = member != nullptr ? member->Pos() : 0;
    const uint64_t from = input.Pos();
    const uint32_t stretch =
        memberPos < memberSize
            ? static_cast<uint32_t>(std::min<uint64_t>(memberSize - memberPos, kChunkSize))
            : 0;
    const SectorReread reread(input, stretch, out.readBuffer.get());
    bytesDone += stretch;
    const uint64_t lost = reread.BytesLost();
    if (LogEnabled(Info)) {
        Logger::Instance().Log(Info, "Main", "Read::Wait() fail, IOByteCnt() = 0, Pos = %" PRIu64,
                               from);
        for (const SectorReread::Loss& loss : reread.Losses())
            Logger::Instance().Log(Info, "Main", "Unreadable: %" PRIu64 " bytes lost at %" PRIu64,
                                   loss.length, loss.position);
    }
    if (lost > 0 || stretch == 0) {
        summary.bytesSkipped += lost;
        input.lastError = reread.FirstError() != 0 ? reread.FirstError() : readError;
        ShowReadError(out);
    }
    return reread.Runs();
}

// Collects the read. One that does not end at once (a pipe or FIFO whose writer is slow or not
// there yet) says so on the status and lets events run, so that an abort can end the wait.
bool ConversionJob::WaitForRead(OutputState& out) {
    constexpr uint32_t kPatienceMilliseconds = 1000;
    constexpr uint32_t kSliceMilliseconds = 100;
    XMultiFileStream& input = *out.input;
    if (!out.readRequest->Finished(kPatienceMilliseconds)) {
        host.SetStatusText(u"Waiting for data from: " + CurrentMemberName(input));
        while (!out.readRequest->Finished(kSliceMilliseconds)) {
            host.ProcessMessages();
            if (!out.cancelled && host.TakeAbortRequest()) {
                TakeAbort();
                out.cancelled = true;
                input.CancelIo();
            }
        }
        if (progressState != kProgressError)
            host.SetStatusText(kStatusProcessing + CurrentMemberName(input));
    }
    bool ok = out.readRequest->Wait();
    const uint32_t got = out.readRequest->IOByteCnt();
    if (!ok && got == 0 && input.lastError == StreamError::kEndOfData) out.endOfData = true;
    // A pipe hands over what came before its end; an error after them shows at the next read.
    if (!ok && got > 0 && !input.SizeKnown()) ok = true;
    return ok;
}

// Files are read to their size, measured anew at the end in case they grew; an input without a
// known size (a pipe) is read until a read finds no more data.
bool ConversionJob::InputEnded(OutputState& out) {
    XMultiFileStream& input = *out.input;
    if (out.endOfData || out.cancelled) return true;
    if (!input.SizeKnown()) return false;
    if (input.Pos() < input.Size()) return false;
    input.Remeasure();
    if (input.Pos() < input.Size()) return false;
    out.endOfData = true;
    return true;
}

// Shows the error and moves past what could not be read: at most one chunk, never beyond the
// end of the file the position lies in.
void ConversionJob::ReadFailed(OutputState& out, uint32_t got) {
    if (LogEnabled(Info))
        Logger::Instance().Log(Info, "Main", "Read::Wait() fail, IOByteCnt() = %u, Pos = %" PRIu64,
                               got, out.input->Pos());
    bytesDone += got;
    const bool wasError = progressState == kProgressError;
    ShowReadError(out);
    if (wasError && got != kChunkSize) host.ShowProgress(bytesDone, kProgressError);
}

// The status names the file that could not be read, and the progress turns to the error state.
void ConversionJob::ShowReadError(OutputState& out) {
    XMultiFileStream& input = *out.input;
    Meet(ConversionOutcome::CompletedWithReadErrors);
    host.SetStatusText((input.lastError == StreamError::kCopyProtectedSector
                            ? XString(u"Error reading copy protected file: ")
                            : XString(u"Error reading file: ")) +
                       CurrentMemberName(input));
    if (progressState != kProgressError) {
        progressState = kProgressError;
        host.ShowProgress(bytesDone, kProgressError);
    }
}

void ConversionJob::FinalRun(OutputState& out) {
    out.WaitForWrite();
    const uint32_t produced = out.analyzer->Analyze(nullptr, 0, out.Area());
    out.bytesWritten += produced;
    out.writeRequest->Prepare(out.Area(), produced);
    out.writeRequest->IssueWrite();
    if (LogEnabled(Info))
        Logger::Instance().Log(Info, "Main", "Final run, Analyzer out = %u", produced);
    out.WaitForWrite();
}

void ConversionJob::FinishOutput(OutputState& out, int32_t index) {
    // Finished, or ended by an abort: the new file takes the name. A failure keeps the old one.
    XMultiFileStream& input = *out.input;
    const bool complete =
        !out.cancelled && (out.endOfData || (input.SizeKnown() && input.Pos() >= input.Size()));
    const XString outputName = lists.OutputName(index);
    // Bytes went in and, with pack headers kept, none came out: not one pack was found. Such an
    // output would be an empty file that claims to be a film.
    const bool noProgramStream = complete && !out.writeFailed && !out.inputStuck &&
                                 out.packHeadersKept && out.bytesRead > 0 && out.bytesWritten == 0;
    if (noProgramStream) {
        out.output->Discard();
        Meet(ConversionOutcome::Failed);
        host.SetStatusText(u"No MPEG program stream found in: " + InputNamesOf(index));
        return;
    }
    if (out.writeFailed) {
        ShowWriteFailure(outputName, out.writeError, out.output->Direct());
    } else if (out.inputStuck) {
        out.output->Discard();
    } else if (!out.output->Commit()) {
        out.writeFailed = true;
        ShowWriteFailure(outputName, out.output->Error(), false);
    }
    out.output->Discard();
    if (out.writeFailed || out.inputStuck) FailAndStop();
    if (!complete || out.writeFailed || out.inputStuck) {
        LeaveWork();
        host.SetStatusText(kStatusAborted);
    } else {
        ++summary.outputsWritten;
        if (index + 1 == lists.OutputCount()) {
            host.SetProgressScale({1, 100});
            host.ShowProgress(100, progressState);
            host.SetStatusText(kStatusCompleted);
        }
    }
}

void ConversionJob::ShowWriteFailure(const XString& outputName, uint32_t error, bool direct) {
    const XString reason = ErrorText(error);
    host.Taskbar().SetTaskbarState(kProgressError);
    host.Taskbar().SetTaskbarValue(100, 100);
    host.ProcessMessages();
    host.ShowWarning(kOutputErrorCaption,
                     u"Following output file could not be written:\n\n" + outputName + u"\n\n" +
                         reason +
                         (direct ? XString(u"\n\nWhat was written before stays there.")
                                 : XString(u"\n\nNothing was saved under that name; a file that "
                                           u"was there before is unchanged.")) +
                         u"\n\nConversion will be aborted");
}

void ConversionJob::TakeAbort() {
    if (state != JobState::Aborted) state = JobState::AbortRequested;
}

void ConversionJob::LeaveWork() {
    if (state == JobState::AbortRequested) state = JobState::Aborted;
}

void ConversionJob::FailAndStop() {
    Meet(ConversionOutcome::Failed);
    if (state == JobState::Running) state = JobState::Failed;
}

void ConversionJob::Meet(ConversionOutcome outcome) {
    met = std::max(met, outcome);
}

ConversionOutcome ConversionJob::Outcome() const {
    if (met == ConversionOutcome::Failed) return met;
    if (state == JobState::Aborted) return ConversionOutcome::Aborted;
    return met;
}

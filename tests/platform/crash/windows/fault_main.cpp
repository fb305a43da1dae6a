// The Windows counterpart of crash_fault: installs the crash handler and
// then fails on request.
//
//   crash_fault null-write | divide-by-zero | float-overflow | caught-exception
//   crash_fault /MiniDump:"PATH"   (the report run: records its arguments)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/crash/CrashHandler.h"

namespace {

volatile int zero = 0;
volatile int* volatile nullTarget = nullptr;

__attribute__((noinline)) void CrashByNullWrite() {
    *nullTarget = 42;
}

__attribute__((noinline)) int CrashByIntegerDivision(int value) {
    return value / zero;
}

// A structured exception outside the table: it takes the unhandled path.
__attribute__((noinline)) void RaiseFloatOverflow() {
    RaiseException(EXCEPTION_FLT_OVERFLOW, 0, 0, nullptr);
}

__attribute__((noinline)) void ThrowAndCatch() {
    try {
        throw std::runtime_error("handled where it is thrown");
    } catch (const std::exception&) {
    }
}

// The report run: writes its command line where the test looks for it.
int RecordReportRun() {
    const char* home = std::getenv("LOCALAPPDATA");
    if (home == nullptr) return 2;
    const std::string target = std::string(home) + "\\report-run.txt";
    const std::string temporary = target + ".tmp";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) return 2;
    std::fprintf(out, "%ls", GetCommandLineW());
    std::fclose(out);
    return MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    if (std::strncmp(argv[1], "/MiniDump:", 10) == 0) return RecordReportRun();
    const std::string mode = argv[1];
    crash::SetDumpAppId("PKWR64");
    crash::SetDumpFolder(crash::DefaultDumpFolder().c_str());
    crash::InstallCrashFilter();
    crash::InstallVectoredHandler();
    crash::afterDumpAction = crash::RelaunchForReport;

    if (mode == "null-write") CrashByNullWrite();
    if (mode == "divide-by-zero") return CrashByIntegerDivision(7);
    if (mode == "float-overflow") RaiseFloatOverflow();
    if (mode == "caught-exception") {
        ThrowAndCatch();
        return 0;
    }
    return 2;
}

// A small program whose standard error the logger tests read: it shows what
// the process-wide logger writes, including at process exit.
//   foundation_logger_probe <mask> <info-count>   logs that many Info lines and one Error line
//   foundation_logger_probe grow                 logs a failed array growth
#include <cstdlib>
#include <cstring>

#include "foundation/Logger.h"
#include "foundation/XStringList.h"

namespace {

void* FailingRealloc(void*, size_t) {
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "grow") == 0) {
        logLevelMask = Error;
        SetGrowMemoryBlockRealloc(&FailingRealloc);
        XStringList list;
        return list.Slice(XString(u"a"), u'|') == 0 ? 0 : 1;
    }
    if (argc != 3) return 2;
    logLevelMask = static_cast<uint8_t>(std::atoi(argv[1]));
    int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i) {
        if (LogEnabled(Info)) Logger::Instance().Log(Info, "Main", "message %d", i);
    }
    if (LogEnabled(Error)) Logger::Instance().Log(Error, "Probe", "error line");
    return 0;
}

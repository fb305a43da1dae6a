// Two instances of the program changing settings at the same time: every
// value either of them wrote is in the file afterwards.
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/VCLRegister.h"
#include "platform/settings/RegText.h"
#include "tests/app/settings_test_support.h"

namespace {

constexpr int kWrites = 60;

XString ValueName(int writer, int index) {
    return XString::Formatted(u"Writer%d.Value%d", writer, index);
}

// The life of one instance: a short-lived store for every change, as the
// windows use it. Returns the exit code of the child.
int WriteMany(int writer) {
    bool allWritten = true;
    for (int i = 0; i < kWrites; ++i) {
        VCLRegister store(u"Packwright", true);
        allWritten = store.WriteInteger(ValueName(writer, i), writer * 1000 + i) != 0 && allWritten;
        allWritten = store.WriteString(u"Shared", XString::Formatted(u"%d", writer)) && allWritten;
    }
    return allWritten ? 0 : 1;
}

class SettingsTwoWriters : public SettingsHomeTest {};

}  // namespace

TEST_F(SettingsTwoWriters, NoValueIsLost) {
    // Both start when the pipe closes, so that their writes overlap.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (int writer = 1; writer <= 2; ++writer) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(start[1]);
            char byte;
            while (read(start[0], &byte, 1) > 0) {
            }
            _exit(WriteMany(writer));
        }
        children.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }

    VCLRegister store(u"Packwright", true);
    for (int writer = 1; writer <= 2; ++writer) {
        for (int i = 0; i < kWrites; ++i) {
            EXPECT_EQ(store.ReadInteger(ValueName(writer, i), -1), writer * 1000 + i)
                << ValueName(writer, i).ToUtf8();
        }
    }
    XString shared = store.ReadString(u"Shared");
    EXPECT_TRUE(shared == u"1" || shared == u"2");
    EXPECT_TRUE(settings::ParseRegText(ReadFile(UserFile())).problems.empty());
    EXPECT_FALSE(std::filesystem::exists(UserFile().string() + ".bad"));
}

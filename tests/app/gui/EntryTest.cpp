// The program's entry run in this process: a window closed by the user during
// an unattended job still ends the run with its exit code and exit line.

#include <gtest/gtest.h>

#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Entry.h"
#include "app/main.h"
#include "platform/vcl/Application.h"
#include "platform/win32/Win32Testing.h"
#include "tests/support/Command.h"
#include "tests/support/PsBuilder.h"

namespace {

TEST(EntryTest, ClosingTheWindowDuringAnUnattendedJobExitsOneWithItsLine) {
    pwtest::TempDir temp;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (temp / "state").c_str(), 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    const auto input = temp / "long.vob";
    pwtest::WriteBytes(input, pwtest::DvdLikeStream(4096));
    win32::testhooks::ReadFault slow;
    slow.length = UINT64_MAX;
    slow.delayMilliseconds = 40;
    ASSERT_TRUE(win32::testhooks::AddReadFault(XString::FromOsName(input.native()).c_str(), slow));

    // The user closes the window once the job has shown progress.
    vcl::Application().InitializeDefault();
    auto* closer = new QTimer;
    closer->setInterval(5);
    QObject::connect(closer, &QTimer::timeout, [closer] {
        if (MainForm == nullptr || !MainForm->Busy() || MainForm->ProgressBar.Position() == 0)
            return;
        closer->stop();
        MainForm->Close();
    });
    closer->start();

    std::vector<std::string> words = {"packwright", "-i:" + input.string(), "-run", "-c"};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStderr();
    const int code = PackwrightMain(static_cast<int>(words.size()), argv.data());
    const std::string errors = testing::internal::GetCapturedStderr();
    win32::testhooks::ClearReadFaults();

    EXPECT_EQ(code, 1) << errors;
    EXPECT_NE(errors.find("packwright: exit code 1: the conversion was aborted\n"),
              std::string::npos)
        << errors;
    EXPECT_LT(std::filesystem::file_size(temp / "long.vob.mpg"), std::filesystem::file_size(input));
}

}  // namespace

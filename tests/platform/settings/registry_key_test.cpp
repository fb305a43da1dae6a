// The registry as the settings store sees it, the same on every platform:
// each value type written and read back unchanged, strings and numbers only
// from their own types, keys found and deleted, the machine's keys read-only.
// The Windows build runs it on the system's registry, below a key of its own.

#include "platform/settings/RegistryKey.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace {

using settings::RegistryKey;
using settings::RegistryRoot;
using settings::RegValue;

// Turns a braced list into the byte vector RegValue holds, so a list may mix numbers and char
// literals such as 'a'.
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> bytes) {
    return bytes;
}

class RegistryKeyTest : public ::testing::Test {
  protected:
    // Outside Windows both XDG variables point into a fresh temporary directory; the Windows build
    // uses the system's registry below kPath.
    void SetUp() override {
#ifndef _WIN32
        home_.emplace();
        setenv("XDG_CONFIG_HOME", (home_->Path() / "config").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (home_->Path() / "machine").c_str(), 1);
#endif
        // Passing true creates kPath if it is missing.
        key_ = RegistryKey::Open(RegistryRoot::CurrentUser, kPath, true);
        ASSERT_NE(key_, nullptr);
    }
    void TearDown() override {
        // A leading backslash names a path from the root, not below key_, as a KeyExists call in
        // another test shows; this removes the test key and everything below it.
        if (key_) key_->DeleteKey(u"\\" + std::u16string(kPath));
    }

    static constexpr std::u16string_view kPath = u"Software\\Larkspan\\RegistryKeyTest";
    std::optional<pwtest::TempDir> home_;
    std::unique_ptr<RegistryKey> key_;
};

TEST_F(RegistryKeyTest, EveryTypeRoundTrips) {
    // One value per type, plus an empty binary, a multi-string ending in two terminators, a
    // kRegNone value with data, and the empty name, which is the key's own value.
    const std::vector<RegValue> values = {
        {u"Text", settings::kRegSz, settings::EncodeRegString(u"caf\u00e9 \u65e5\u672c")},
        {u"Path", settings::kRegExpandSz, settings::EncodeRegString(u"%LOCALAPPDATA%\\x")},
        {u"Number", settings::kRegDword, settings::EncodeRegDword(0xDEADBEEF)},
        {u"Wide", settings::kRegQword, Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
        {u"Blob", settings::kRegBinary, Bytes({0, 0xFF, 0x10})},
        {u"Empty", settings::kRegBinary, {}},
        {u"List", settings::kRegMultiSz, Bytes({'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0})},
        {u"Nothing", settings::kRegNone, Bytes({7})},
        {u"", settings::kRegSz, settings::EncodeRegString(u"the key's own value")},
    };
    for (const RegValue& value : values)
        ASSERT_TRUE(key_->WriteValue(value)) << std::string(value.name.begin(), value.name.end());
    // A second opening sees what the first wrote.
    auto again = RegistryKey::Open(RegistryRoot::CurrentUser, kPath, false);
    ASSERT_NE(again, nullptr);
    // A second handle, opened without creating, must return each type and its bytes unchanged.
    for (const RegValue& value : values) {
        const std::string label(value.name.begin(), value.name.end());
        std::optional<RegValue> read = again->ReadValue(value.name);
        ASSERT_TRUE(read.has_value()) << label;
        EXPECT_EQ(read->type, value.type) << label;
        EXPECT_EQ(read->data, value.data) << label;
    }
    // Typed reads give nullopt for a value of another type instead of converting it.
    EXPECT_EQ(again->ReadString(u"Path"), u"%LOCALAPPDATA%\\x");  // not expanded
    EXPECT_EQ(again->ReadDword(u"Number"), 0xDEADBEEFu);
    EXPECT_EQ(again->ReadDword(u"Text"), std::nullopt);
    EXPECT_EQ(again->ReadString(u"Number"), std::nullopt);
    EXPECT_EQ(again->ReadString(u"Blob"), std::nullopt);
    EXPECT_FALSE(again->ValueExists(u"Missing"));
    EXPECT_TRUE(again->ValueExists(u"number"));  // names compare without case
}

TEST_F(RegistryKeyTest, SubkeysAreFoundAndDeletedWithEverythingBelow) {
    const std::u16string sub = std::u16string(kPath) + u"\\Sub\\Deeper";
    auto deeper = RegistryKey::Open(RegistryRoot::CurrentUser, sub, true);
    ASSERT_NE(deeper, nullptr);
    ASSERT_TRUE(deeper->WriteDword(u"x", 1));
    EXPECT_TRUE(key_->KeyExists(u"Sub"));
    EXPECT_TRUE(key_->KeyExists(u"Sub\\Deeper"));
    EXPECT_TRUE(key_->KeyExists(u"\\Software\\Larkspan"));
    EXPECT_FALSE(key_->KeyExists(u"Other"));
    // A doubled backslash gives an empty component, which names no key.
    EXPECT_FALSE(key_->KeyExists(u"Sub\\\\Deeper"));
    EXPECT_TRUE(key_->DeleteKey(u"Sub"));
    EXPECT_FALSE(key_->KeyExists(u"Sub"));
    // A second delete returns false, and opening the deeper key fails afterwards, so it was
    // removed together with Sub.
    EXPECT_FALSE(key_->DeleteKey(u"Sub"));
    EXPECT_EQ(RegistryKey::Open(RegistryRoot::CurrentUser, sub, false), nullptr);
}

TEST_F(RegistryKeyTest, AKeyDeletedMeanwhileIsCreatedAgainByAWrite) {
    // A second handle deletes the key that key_ is open on; a write through key_ must still
    // succeed and read back.
    auto other = RegistryKey::Open(RegistryRoot::CurrentUser, u"Software\\Larkspan", false);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->DeleteKey(u"RegistryKeyTest"));
    EXPECT_TRUE(key_->WriteString(u"Back", u"again"));
    EXPECT_EQ(key_->ReadString(u"Back"), u"again");
}

TEST_F(RegistryKeyTest, TheMachinesKeysAreReadOnlyAndNeverCreated) {
    // On every platform, asking to create a missing key below LocalMachine gives nullptr; on
    // Windows a write to an existing machine key fails and leaves no value.
    EXPECT_EQ(RegistryKey::Open(RegistryRoot::LocalMachine, u"Software\\Larkspan\\Missing", true),
              nullptr);
#ifdef _WIN32
    auto machine = RegistryKey::Open(RegistryRoot::LocalMachine, u"Software", false);
    ASSERT_NE(machine, nullptr);
    EXPECT_FALSE(machine->WriteDword(u"PackwrightTest", 1));
    EXPECT_FALSE(machine->ValueExists(u"PackwrightTest"));
#endif
}

}  // namespace

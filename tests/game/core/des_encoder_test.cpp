#include "game/core/DESEncoder.h"

#include <gtest/gtest.h>

#include "host/core/log.h"

namespace {
bool onlyBase64(const std::string& s) {
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=')) return false;
  return !s.empty();
}
}  // namespace

TEST(DESEncoder, EncipheredTextReadsBackIncludingChineseAndIsBase64Only) {
  const std::string texts[] = {"", "5", "{\"name\":\"玩家一号\",\"level\":12}", std::string(1000, 'x') + "尾"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    const std::string stored = DESEncoder::Encrypt(text);
    EXPECT_TRUE(onlyBase64(stored)) << stored;
    EXPECT_NE(stored, text);
    EXPECT_EQ(DESEncoder::Decrypt(stored), text);
  }
}

TEST(DESEncoder, EncipheringIsTheDoubleBase64OfDesCbc) {
  // One block of plain text pads to 16 cipher bytes: 24 Base64 characters, whose Base64 is 32 characters.
  const std::string stored = DESEncoder::Encrypt("12345678");
  std::string inner;
  ASSERT_TRUE(DESEncoder::FromBase64(stored, inner));
  EXPECT_EQ(inner.size(), 24u);
  std::string cipher;
  ASSERT_TRUE(DESEncoder::FromBase64(inner, cipher));
  EXPECT_EQ(cipher.size(), 16u);
  EXPECT_EQ(DESEncoder::Encrypt("12345678"), stored);  // same key and vector, same text
}

TEST(DESEncoder, BadInputDecryptsToTheFailureTextWithoutLogging) {
  const std::string failed =
      "Decrypt\xC2\xA0"
      "Failed!";
  const std::string wrongPadding = DESEncoder::ToBase64(DESEncoder::ToBase64(std::string(16, '\x5a')));
  const std::string truncated = DESEncoder::ToBase64(DESEncoder::ToBase64(std::string(7, 'a')));
  const std::string cases[] = {"not base64 at all!", "QUJD", "", wrongPadding, truncated, "YWJj=ZGVm"};
  host::LogCapture log;
  for (const std::string& input : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(DESEncoder::Decrypt(input), failed);
  }
  EXPECT_TRUE(log.entries().empty());
  EXPECT_EQ(std::string(DESEncoder::kDecryptFailed), failed);
  EXPECT_EQ(std::string(DESEncoder::kEncryptFailed),
            "Encrypt\xC2\xA0"
            "Failed!");
}

TEST(DESEncoder, KeyAndVectorComeFromTheBuildSettings) {
  EXPECT_EQ(DESEncoder::Key.size(), 8u);
  EXPECT_NE(DESEncoder::Key, DESEncoder::Keys);
  EXPECT_EQ(DESEncoder::InitializationVector, (std::array<uint8_t, 8>{}));
}

#pragma once
// DES-CBC with PKCS#7 padding and a double Base64 wrapping, for LocalData's enciphered values.
//
//   std::string stored = DESEncoder::Encrypt("{\"gold\":5}");   // Base64 characters only
//   std::string text = DESEncoder::Decrypt(stored);
//
// The key and the initialisation vector are build settings (content/build/Secrets.json, see DESEncoder.cmake).
// DES is a legacy cipher: it is fetched from OpenSSL's legacy provider, loaded into a library context of our own
// so the rest of the process keeps OpenSSL's default set.

#include <array>
#include <cstdint>
#include <string>

class DESEncoder {
 public:
  /// The DES key (8 bytes).
  static const std::array<uint8_t, 8> Key;
  /// The initialisation vector of every encipher and decipher (8 bytes).
  static const std::array<uint8_t, 8> Keys;
  /// Not used.
  static const std::array<uint8_t, 8> InitializationVector;

  /// The text's UTF-8 bytes enciphered, written as Base64, and that text written as Base64 again.
  /// On failure logs an error and returns "Encrypt Failed!" (a no-break space between the words).
  static std::string Encrypt(const std::string& encryptString);
  /// The exact reverse of Encrypt. On any failure (bad Base64, wrong key, bad padding) returns "Decrypt Failed!"
  /// (a no-break space between the words) and logs nothing.
  static std::string Decrypt(const std::string& decryptString);

  /// The failure texts.
  static constexpr const char* kEncryptFailed = "Encrypt\u00a0Failed!";
  static constexpr const char* kDecryptFailed = "Decrypt\u00a0Failed!";

  /// Base64 without line breaks, through OpenSSL.
  static std::string ToBase64(const std::string& bytes);
  /// Decodes standard Base64 (whitespace ignored); false when the text is not Base64.
  static bool FromBase64(const std::string& text, std::string& bytes);
};

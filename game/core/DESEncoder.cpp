#include "game/core/DESEncoder.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>

#include "game/core/DESEncoderSecrets.h"
#include "host/core/log.h"

const std::array<uint8_t, 8> DESEncoder::Key = des_settings::kKey;
const std::array<uint8_t, 8> DESEncoder::Keys = des_settings::kIv;
const std::array<uint8_t, 8> DESEncoder::InitializationVector = {};

namespace {

// DES-CBC from a library context of our own holding the legacy and default providers; made once.
class DesCipher {
 public:
  static DesCipher& instance() {
    static DesCipher c;
    return c;
  }
  const EVP_CIPHER* cipher() const { return m_cipher; }
  const std::string& error() const { return m_error; }

 private:
  DesCipher() {
    m_ctx = OSSL_LIB_CTX_new();
    if (m_ctx) {
      m_legacy = OSSL_PROVIDER_load(m_ctx, "legacy");
      m_default = OSSL_PROVIDER_load(m_ctx, "default");
      if (m_legacy && m_default) m_cipher = EVP_CIPHER_fetch(m_ctx, "DES-CBC", nullptr);
    }
    if (!m_cipher) {
      char buf[256] = "unknown error";
      if (unsigned long e = ERR_get_error()) ERR_error_string_n(e, buf, sizeof buf);
      m_error = std::string("DES-CBC is not available from OpenSSL's legacy provider: ") + buf;
      ERR_clear_error();
    }
  }
  ~DesCipher() {
    EVP_CIPHER_free(m_cipher);
    if (m_default) OSSL_PROVIDER_unload(m_default);
    if (m_legacy) OSSL_PROVIDER_unload(m_legacy);
    OSSL_LIB_CTX_free(m_ctx);
  }
  OSSL_LIB_CTX* m_ctx = nullptr;
  OSSL_PROVIDER* m_legacy = nullptr;
  OSSL_PROVIDER* m_default = nullptr;
  EVP_CIPHER* m_cipher = nullptr;
  std::string m_error;
};

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Runs DES-CBC over `in` (PKCS#7 padding). Returns false on any failure; `error` says why.
bool runDes(bool encrypt, const std::string& in, std::string& out, std::string& error) {
  const EVP_CIPHER* des = DesCipher::instance().cipher();
  if (!des) {
    error = DesCipher::instance().error();
    return false;
  }
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx ||
      !EVP_CipherInit_ex2(ctx.get(), des, DESEncoder::Key.data(), DESEncoder::Keys.data(), encrypt ? 1 : 0, nullptr)) {
    error = "cannot set up DES-CBC";
    ERR_clear_error();
    return false;
  }
  out.resize(in.size() + 16);
  int written = 0;
  int last = 0;
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  const auto* src = reinterpret_cast<const unsigned char*>(in.data());
  if (!EVP_CipherUpdate(ctx.get(), dst, &written, src, static_cast<int>(in.size())) ||
      !EVP_CipherFinal_ex(ctx.get(), dst + written, &last)) {
    error = encrypt ? "DES-CBC encipher failed" : "bad padding";
    ERR_clear_error();
    return false;
  }
  out.resize(static_cast<size_t>(written + last));
  return true;
}

}  // namespace

std::string DESEncoder::ToBase64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

bool DESEncoder::FromBase64(const std::string& text, std::string& bytes) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    const bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
    if (!ok) return false;
    clean.push_back(c);
  }
  if (clean.size() % 4 != 0) return false;
  // '=' only as the last one or two characters.
  const size_t firstPad = clean.find('=');
  size_t pad = 0;
  if (firstPad != std::string::npos) {
    pad = clean.size() - firstPad;
    if (pad > 2 || clean.find_first_not_of('=', firstPad) != std::string::npos) return false;
  }
  bytes.assign(clean.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
  if (n < 0) return false;
  bytes.resize(static_cast<size_t>(n) - pad);
  return true;
}

std::string DESEncoder::Encrypt(const std::string& encryptString) {
  std::string cipherBytes;
  std::string error;
  if (!runDes(true, encryptString, cipherBytes, error)) {
    host::logError("DES encipher failed: " + error);
    return kEncryptFailed;
  }
  return ToBase64(ToBase64(cipherBytes));
}

std::string DESEncoder::Decrypt(const std::string& decryptString) {
  std::string innerText;
  std::string cipherBytes;
  std::string plain;
  std::string error;
  if (!FromBase64(decryptString, innerText) || !FromBase64(innerText, cipherBytes) || cipherBytes.empty() ||
      !runDes(false, cipherBytes, plain, error))
    return kDecryptFailed;
  return plain;
}

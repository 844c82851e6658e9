#include "host/platform/device_id.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/random.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "host/core/log.h"
#include "host/io/data_dir.h"
#include "host/io/files.h"

namespace host::platform {
namespace {

// The game's own label: the hash of the machine id over it identifies the machine to this game only.
constexpr const char* kAppLabel = "inkway.device-identifier.v1";
constexpr const char* kKeptFile = "device-id";

std::string hex(const unsigned char* data, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(digits[data[i] >> 4]);
    out.push_back(digits[data[i] & 15]);
  }
  return out;
}

bool isHexId(const std::string& s) {
  if (s.size() != 32) return false;
  for (unsigned char c : s)
    if (!std::isxdigit(c)) return false;
  return true;
}

std::string firstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return "";
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return line;
}

}  // namespace

std::string randomHex(size_t bytes) {
  std::string raw(bytes, '\0');
  size_t got = 0;
  while (got < bytes) {
    const ssize_t n = ::getrandom(raw.data() + got, bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("getrandom failed");
    }
    got += static_cast<size_t>(n);
  }
  return hex(reinterpret_cast<const unsigned char*>(raw.data()), bytes);
}

std::string deviceIdentifierFrom(const std::string& machineIdFile, const std::string& keepFolder) {
  const std::string machineId = firstLine(machineIdFile);
  if (isHexId(machineId)) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLen = 0;
    const std::string label = kAppLabel;
    HMAC(EVP_sha256(), machineId.data(), static_cast<int>(machineId.size()),
         reinterpret_cast<const unsigned char*>(label.data()), label.size(), mac, &macLen);
    return hex(mac, 16);
  }
  const std::string kept = keepFolder + "/" + kKeptFile;
  if (std::string id = firstLine(kept); isHexId(id)) return id;
  std::string id = randomHex(16);
  std::error_code ec;
  std::filesystem::create_directories(keepFolder, ec);
  std::string error;
  if (!io::writeFile(kept, id + "\n", &error))
    logWarning("device identifier: could not keep " + kept + " (" + error + "); a new one is made next run");
  return id;
}

std::string deviceIdentifier() { return deviceIdentifierFrom("/etc/machine-id", io::dataDir()); }

}  // namespace host::platform

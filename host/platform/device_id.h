#pragma once
// The device identifier the game reports as the phone's unique id.
//
//   std::string id = host::platform::deviceIdentifier();   // 32 lower-case hex digits, stable for this machine
//
// machine-id(5) asks applications never to pass the machine id on, but an application-specific hash of it: the id
// here is HMAC-SHA256 keyed with /etc/machine-id over the game's own fixed label, cut to 128 bits. A machine without
// a usable machine id (no file, empty, not 32 hex digits) gets a random identifier made once from the OS's entropy
// and kept in the data directory as "device-id". The raw machine id never leaves this file.

#include <string>

namespace host::platform {

/// The game's device identifier for this machine (see above), from /etc/machine-id or the data directory.
std::string deviceIdentifier();

/// The same, with the machine-id file and the folder of the kept random identifier given (for tests).
std::string deviceIdentifierFrom(const std::string& machineIdFile, const std::string& keepFolder);

/// `bytes` random bytes from the OS's entropy (getrandom), as lower-case hex.
std::string randomHex(size_t bytes);

}  // namespace host::platform

#pragma once
// Random codes: the installation's telemetry identifier (40 characters) and any other code the game needs.
//
//   std::string uuid = VerificationCode::SetDeleKey(40);   // e.g. "b7Qz0...": 40 characters of `constant`
//
// Each character is picked uniformly from the 62 of `constant` with the OS's entropy (getrandom), so two installs
// that start in the same clock tick still get different codes.

#include <string>
#include <string_view>

class VerificationCode {
 public:
  /// The alphabet: "0" to "9", "a" to "z", "A" to "Z", in that order.
  static constexpr std::string_view constant = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

  /// A text of `Length` characters from `constant` ("" for 0 or less).
  static std::string SetDeleKey(int Length);
};

#pragma once
// Where the settings page's privacy-policy and user-agreement links lead. The documents open in the web view page
// once the game has one; until then each call logs which document was asked for and opens nothing.

namespace LegalLinks {

/// The privacy policy.
void OpenPrivacyPolicy();
/// The user agreement.
void OpenUserAgreement();

}  // namespace LegalLinks

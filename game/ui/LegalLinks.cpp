#include "game/ui/LegalLinks.h"

#include "host/core/log.h"

namespace LegalLinks {

void OpenPrivacyPolicy() { host::logWarning("LegalLinks: no web view page yet to open the privacy policy"); }

void OpenUserAgreement() { host::logWarning("LegalLinks: no web view page yet to open the user agreement"); }

}  // namespace LegalLinks

#include "game/ads/AdBase.h"

#include "host/core/log.h"

void AdBase::ShowLog(const std::string& text) { host::logInfo(logSgin + text); }

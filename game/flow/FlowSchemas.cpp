#include "game/flow/FlowSchemas.h"

#include "game/audio/VibrationController.h"
#include "game/flow/GameEnter.h"
#include "game/flow/GameMgr.h"
#include "game/flow/timeaxismanager.h"
#include "game/level/GamingManager.h"
#include "game/ui/MainGuiMgr.h"
#include "host/content/schema.h"

void RegisterFlowSchemas() {
  using host::content::schemas;
  schemas().add<GameEnter>("GameEnter").field("mainGuiMgr", &GameEnter::mainGuiMgr);
  schemas().add<GameMgr>("GameMgr");
  schemas().add<timeaxismanager>("timeaxismanager").field("infinitetime", &timeaxismanager::infinitetime);
  if (!schemas().find("GamingManager")) schemas().add<GamingManager>("GamingManager");
  if (!schemas().find("VibrationController")) schemas().add<VibrationController>("VibrationController");
}

#pragma once
// The platform's script step (docs/script.md):
//   {"platform_message": {"target": "ysdkscript", "method": "ysdkloginsuc", "text": "ok"}}
// posts the message as the phone side would; it is delivered at the start of the next frame.

namespace host::platform {
void RegisterPlatformScriptSteps();
}

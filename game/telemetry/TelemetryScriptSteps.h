#pragma once
// Script steps that drive the log-server client (docs/script.md):
//   {"action_log": "OpenPageStrength", "commonData": ""}   HTTP::NormalActionLog with that event
//   {"telemetry_login": true}                              HTTP::Login
//   {"wait_telemetry": true, "seconds": 10}                waits until no request is running (real seconds)

void RegisterTelemetryScriptSteps();

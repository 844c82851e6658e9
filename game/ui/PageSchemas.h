#pragma once
// Makes the page manager, the pages, the tips widget and PageAction settable from templates. Call once at start
// (before any template loads), after the UI toolkit has registered its controls.

void RegisterPageSchemas();

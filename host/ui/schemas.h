#pragma once
// Registers the UI components with the template field schemas (host/content/schema.h), under these names:
//   Canvas, Rect, Image, Text, Clip, Button, Toggle, InputField, ScrollArea, HorizontalLayout, VerticalLayout,
//   GridLayout, Repeat
// Call once where the UI starts (the app, tools, tests that load UI templates); calling again is harmless.

namespace host::ui {

void registerSchemas();

}  // namespace host::ui

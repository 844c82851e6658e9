#pragma once
// Registers the UI components with the template field schemas (host/content/schema.h), under these names:
//   Canvas, Rect, Image, Text, Clip, Button, Toggle, InputField, ScrollArea, HorizontalLayout, VerticalLayout,
//   GridLayout, Repeat
// Call where the UI starts (the app, tools, tests that load UI templates); only the first call registers, so
// templates already loaded keep the schemas they were checked with.

namespace host::ui {

void registerSchemas();

}  // namespace host::ui

#pragma once
// The UI showcase: every control on one page (inkway --showcase). Its template is content/ui/Showcase, packed
// by the build into the object-storage tree in the runtime folder.

namespace host {
class Node;
}

namespace host::ui {

/// Loads the showcase's packs from the built object-storage tree and shows the page on a new canvas. Returns the
/// page, or nullptr (logged) when its packs are missing or do not load.
Node* openShowcase();

}  // namespace host::ui

#pragma once
// Script steps that act on the pages (inkway --script FILE; see docs/script.md):
//
//   {"click": "PageWanted/m_ok"}            presses and releases the pointer at the centre of that control's screen
//                                           rectangle, as a finger would
//   {"wait_page": "PageWanted"}             waits until the page is open (opening finished); "open": false waits
//                                           until it is closed; "timeout": N (frames, default 600) fails the run
//                                           when it has waited that long
//   {"expect_text": {"node": "PageWanted/m_title", "equals": "提示"}}
//                                           fails the run unless the text shown there is exactly that
//
// Node paths are relative to the page manager's node: a full path ("PageWanted/m_bg/m_ok"), or a page and the name
// of a node anywhere inside it ("PageWanted/m_ok").
//
// A failing step logs which step failed and why, and the run ends with a non-zero exit code.

#include <string>

#include "game/ui/UIType.h"
#include "host/core/node.h"

/// Adds the steps to the script runner. Call before a script is loaded.
void RegisterPageScriptSteps();

/// The node at `path` under the page manager's node, as the steps read paths; nullptr when there is none.
host::Node* NodeUnderPages(const std::string& path);

/// Whether the page is open and ready for input: its opening has finished and none of its nodes still moves.
bool PageReadyForInput(UIType type);

#pragma once
// The look shared by the game's dialogs (message box, settings, stamina, pause, level selection ...).
//
// A dialog template is laid out as:
//
//   <Page>               full screen; the page component
//     m_mask             full-screen Image "#0D121F8C": dims the pages under the dialog and takes their touches
//     m_bg               the panel: a rounded Image "#FFFAF0", corner radius 36, centred, 600 wide
//       m_title          Text, bold, size 44, "#45332A", upper centre
//       m_tips           Text, size 32, "#66544A", wrapping, centred
//       m_ok / m_cancel  buttons: rounded Images (radius 44, 220 × 88) in "#40B86B" (confirm) and "#EE8C45"
//                        (cancel) with a bold white label of size 36; a lone button sits centred
//
// content/ui/PageWanted.json is the reference dialog.
// and opens with PopIn: the backdrop fades in while the panel grows from nothing to full size in 0.5 seconds with
// a quintic ease-out, on real time, so dialogs also open while the game's time scale is 0.

#include "host/core/math.h"

namespace host {
class Node;
}

namespace DialogStyle {

/// Seconds the panel takes to pop in.
inline constexpr float kPopInSeconds = 0.5f;
/// Seconds the backdrop takes to fade in.
inline constexpr float kFadeSeconds = 0.2f;

/// Pops a dialog in: `panel` from scale 0 to 1 and, when given, `backdrop` (a node with an Image) fading in to its
/// own colour. Both on real time. Running it again restarts it.
void PopIn(host::Node* panel, host::Node* backdrop = nullptr);

}  // namespace DialogStyle

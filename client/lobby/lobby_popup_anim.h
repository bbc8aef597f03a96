#pragma once

// The lobby's popup animations. A popup is a backdrop and a panel side by side (the panel is not
// under the backdrop, so fading the backdrop leaves the panel opaque).
//   Opening: backdrop shown and faded in from 0 over 0.4 s while the panel grows from 0 to 1 with
//   a short overshoot (ease-out back).
//   Closing: backdrop fades out and the panel shrinks to 0 over 0.4 s (ease-in back); when the
//   shrinking ends the backdrop is hidden.
// The dashboard's own panels grow in after 0.1 s over 0.2 s on a spring curve and shrink at once
// over 0.1 s (ease-in back).

namespace engine {
class Node;
}

namespace client {

inline constexpr double kPopupSeconds = 0.4;

void OpenLobbyPopup(engine::Node* backdrop, engine::Node* panel);
void CloseLobbyPopup(engine::Node* backdrop, engine::Node* panel);

void GrowPanel(engine::Node* panel);
void ShrinkPanel(engine::Node* panel);

}  // namespace client

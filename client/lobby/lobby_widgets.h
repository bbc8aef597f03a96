#pragma once

// Small builders for the lobby's node trees: a sprite, a text, a button with a label.

#include <functional>
#include <string>
#include <utility>

#include "engine/math.h"
#include "engine/widgets.h"

namespace engine {
class Node;
}

namespace client::lobby_ui {

engine::Image* AddImage(engine::Node& parent, const std::string& name, const std::string& sprite,
                        engine::Size size, engine::Vec3 pos);
// A plain rectangle of one colour (backdrops).
engine::Image* AddRect(engine::Node& parent, const std::string& name, engine::Color color,
                       engine::Size size, engine::Vec3 pos);
engine::Text* AddText(engine::Node& parent, const std::string& name, const std::string& text,
                      int fontSize, engine::Vec3 pos, engine::Size box,
                      engine::Color color = engine::Color::White(), bool bold = false);
// A button showing `sprite`, with an optional centred label; the handler gets the node's name.
engine::Button* AddButton(engine::Node& parent, const std::string& name, const std::string& sprite,
                          engine::Size size, engine::Vec3 pos,
                          std::function<void(const std::string&)> onClick,
                          const std::string& label = "", int labelSize = 48);

// A backdrop over the whole canvas and, beside it, the panel of a popup; both start hidden.
std::pair<engine::Node*, engine::Node*> AddPopup(engine::Node& parent, const std::string& bgName,
                                                 const std::string& panelName,
                                                 const std::string& panelSprite,
                                                 engine::Size panelSize,
                                                 engine::Vec3 panelPos = {0, 0, 0});

}  // namespace client::lobby_ui

#pragma once

// Small helpers for laying out the table screens' node trees.

#include <functional>
#include <string>

#include "engine/node.h"
#include "engine/widgets.h"

namespace client::table_ui {

engine::Node* Place(engine::Node* parent, const std::string& name, engine::Vec3 pos);
engine::Image* AddImage(engine::Node* parent, const std::string& name, const std::string& sprite,
                        engine::Size size, engine::Vec3 pos = {},
                        engine::Color color = engine::Color::White());
engine::Text* AddText(engine::Node* parent, const std::string& name, const std::string& text,
                      int fontSize, engine::Size box, engine::Vec3 pos = {},
                      engine::Color color = engine::Color::White(), bool bold = false);
// A button with a picture (and an optional label) that calls `onClick` with its name.
engine::Button* AddButton(engine::Node* parent, const std::string& name, const std::string& sprite,
                          engine::Size size, engine::Vec3 pos,
                          std::function<void(const std::string&)> onClick,
                          const std::string& label = "", int fontSize = 40,
                          engine::Color tint = engine::Color::White());
// A popup: a dimming veil over the screen and a card, hidden (scale 0) until shown.
engine::Node* AddPopup(engine::Node* parent, const std::string& name, engine::Size card,
                       const std::string& title);

}  // namespace client::table_ui

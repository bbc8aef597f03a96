/*
 * Builds the nodes the lobby screens are made of. AddImage is the base: AddRect, AddButton and
 * AddPopup go through it, and AddButton uses AddText for its label. New nodes become children of
 * the given parent, so the order of calls decides what is drawn on top, and the returned pointers
 * let the caller adjust the widget afterwards.
 */
#include "client/lobby/lobby_widgets.h"

#include "engine/node.h"

namespace client::lobby_ui {

engine::Image* AddImage(engine::Node& parent, const std::string& name, const std::string& sprite,
                        engine::Size size, engine::Vec3 pos) {
    engine::Node* n = parent.AddChild(name);
    n->position = pos;
    auto* img = n->AddComponent<engine::Image>();
    img->sprite = sprite;
    img->size = size;
    return img;
}

engine::Image* AddRect(engine::Node& parent, const std::string& name, engine::Color color,
                       engine::Size size, engine::Vec3 pos) {
    engine::Image* img = AddImage(parent, name, "", size, pos);
    img->color = color;
    img->raycastTarget = true;  // taps on a backdrop do not reach what lies under it
    return img;
}

engine::Text* AddText(engine::Node& parent, const std::string& name, const std::string& text,
                      int fontSize, engine::Vec3 pos, engine::Size box, engine::Color color,
                      bool bold) {
    engine::Node* n = parent.AddChild(name);
    n->position = pos;
    auto* t = n->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->size = box;
    t->color = color;
    t->bold = bold;
    return t;
}

engine::Button* AddButton(engine::Node& parent, const std::string& name, const std::string& sprite,
                          engine::Size size, engine::Vec3 pos,
                          std::function<void(const std::string&)> onClick, const std::string& label,
                          int labelSize) {
    engine::Image* img = AddImage(parent, name, sprite, size, pos);
    auto* b = img->node()->AddComponent<engine::Button>();
    // The handler sits on the same node as the picture, so the sprite's area is the tap area.
    b->onClick = std::move(onClick);
    // Callers find this text again by the name "Label", and it exists only when a label was given.
    // A button 560 wide gets a text box of 540, which leaves 10 units free at each side.
    if (!label.empty())
        AddText(*img->node(), "Label", label, labelSize, {0, 4, 0}, {size.w - 20, size.h},
                engine::Color::White(), true);
    return b;
}

std::pair<engine::Node*, engine::Node*> AddPopup(engine::Node& parent, const std::string& bgName,
                                                 const std::string& panelName,
                                                 const std::string& panelSprite,
                                                 engine::Size panelSize, engine::Vec3 panelPos) {
    engine::Node* bg = AddRect(parent, bgName, engine::Color::Hex("#0b0a2acc"),
                               {engine::Canvas::kWidth, engine::Canvas::kHeight}, {0, 0, 0})
                           ->node();
    bg->scale = engine::Vec3::Zero();
    // The panel is added after the backdrop, as its sibling: it is drawn on top but does not
    // inherit the backdrop's scale.
    engine::Node* panel = AddImage(parent, panelName, panelSprite, panelSize, panelPos)->node();
    panel->scale = engine::Vec3::Zero();
    return {bg, panel};
}

}  // namespace client::lobby_ui

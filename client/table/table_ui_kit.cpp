/*
 * Builds the table screens' widgets from one base step: Place adds a named child at a position,
 * and the other helpers attach a component to such a node and fill it in. AddButton and AddPopup
 * are composed from AddImage and AddText. Nodes belong to the tree, and the returned pointers
 * serve only for further setup.
 */
#include "client/table/table_ui_kit.h"

namespace client::table_ui {

engine::Node* Place(engine::Node* parent, const std::string& name, engine::Vec3 pos) {
    engine::Node* n = parent->AddChild(name);
    n->position = pos;
    return n;
}

engine::Image* AddImage(engine::Node* parent, const std::string& name, const std::string& sprite,
                        engine::Size size, engine::Vec3 pos, engine::Color color) {
    auto* img = Place(parent, name, pos)->AddComponent<engine::Image>();
    img->sprite = sprite;
    img->size = size;
    img->color = color;
    return img;
}

engine::Text* AddText(engine::Node* parent, const std::string& name, const std::string& text,
                      int fontSize, engine::Size box, engine::Vec3 pos, engine::Color color,
                      bool bold) {
    auto* t = Place(parent, name, pos)->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->size = box;
    t->color = color;
    t->bold = bold;
    return t;
}

engine::Button* AddButton(engine::Node* parent, const std::string& name, const std::string& sprite,
                          engine::Size size, engine::Vec3 pos,
                          std::function<void(const std::string&)> onClick, const std::string& label,
                          int fontSize, engine::Color tint) {
    engine::Image* img = AddImage(parent, name, sprite, size, pos, tint);
    // The button shares the picture's node, so the name given here is the node's name too. An
    // empty label adds no child at all.
    auto* b = img->node()->AddComponent<engine::Button>();
    b->onClick = std::move(onClick);
    if (!label.empty())
        AddText(img->node(), "Label", label, fontSize, size, {0, 0, 0}, engine::Color::White(),
                true);
    return b;
}

engine::Node* AddPopup(engine::Node* parent, const std::string& name, engine::Size card,
                       const std::string& title) {
    engine::Node* popup = Place(parent, name, {0, 0, 0});
    popup->order = 50;
    // Added before the card and title so that it comes first among the children and they lie over
    // it. Its size is fixed at 1080 by 1920 and does not follow ScreenSize.
    auto* veil = AddImage(popup, "Veil", "", {1080, 1920}, {}, {10, 14, 40, 170});
    veil->raycastTarget = true;
    AddImage(popup, "Card", "table_popup_card", card);
    if (!title.empty())
        AddText(popup, "Title", title, 56, {card.w - 60, 90}, {0, card.h / 2 - 80, 0},
                engine::Color::Hex("#5a2d0c"), true);
    // Scale zero hides the whole subtree, including children the caller adds later; showing the
    // popup means setting the scale back.
    popup->scale = {0, 0, 0};
    return popup;
}

}  // namespace client::table_ui

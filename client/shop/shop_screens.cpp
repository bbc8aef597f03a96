/*
 * Builds the shop's node trees in code and wires their widgets to the controllers.
 * RegisterShopScreens installs the routes, the cell template and a screen callback; from then on
 * the splash screen creates the persistent services, and the lobby and table screens get a shop
 * and a popup of their own. The builders write the nodes, texts and buttons they make straight
 * into controller and cell fields, so each component is added before its fields and click handlers
 * are set.
 */
#include "client/shop/shop_screens.h"

#include <string>

#include "client/services/firebase_info.h"
#include "client/shop/ads.h"
#include "client/shop/coin_credits.h"
#include "client/shop/iap_manager.h"
#include "client/shop/purchase_controller.h"
#include "client/shop/shop_cell.h"
#include "client/shop/shop_controller.h"
#include "client/shop/shop_routes.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace client {

namespace {

constexpr int kShopOrder = 500;
constexpr int kPopupOrder = 600;

// Returns the node, not the image, so that callers can hang buttons, labels and further sprites on
// it.
engine::Node* Sprite(engine::Node* parent, const char* name, const std::string& sprite,
                     engine::Size size, float x = 0, float y = 0) {
    engine::Node* n = parent->AddChild(name);
    n->position = {x, y, 0};
    auto* img = n->AddComponent<engine::Image>();
    img->sprite = sprite;
    img->size = size;
    return n;
}

// Returns the text component so that callers can keep it in a field and fill it later. The box is
// one and a half times the font size high: size 48 gives a height of 72.
engine::Text* Label(engine::Node* parent, const char* name, const std::string& text, int size,
                    float x, float y, float width, const char* hex = "#ffffff", bool bold = true) {
    engine::Node* n = parent->AddChild(name);
    n->position = {x, y, 0};
    auto* t = n->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->size = {width, static_cast<float>(size) * 1.5f};
    t->color = engine::Color::Hex(hex);
    t->bold = bold;
    return t;
}

engine::Node* Dim(engine::Node* parent, const char* name) {
    engine::Node* n = parent->AddChild(name);
    auto* img = n->AddComponent<engine::Image>();
    img->color = engine::Color::Hex("#06122bc0");
    img->size = {engine::Canvas::kWidth, engine::Canvas::kHeight};
    img->raycastTarget = true;  // the screen below takes no taps while the shop shows
    return n;
}

}  // namespace

void CreateShopServices(engine::World& world) {
    // The services hang on the persistent root, not on the screen's, because routes such as the
    // sign-in one use CoinCredits::Inst whichever screen is loaded.
    engine::Node& keep = world.persistentRoot();
    keep.AddChild("FirebaseInfo")->AddComponent<FirebaseInfo>();
    keep.AddChild("CoinCredits")->AddComponent<CoinCredits>();
    keep.AddChild("IAPManager")->AddComponent<IAPManager>();
    keep.AddChild("Ads")->AddComponent<Ads>();
}

// The labels are created empty; ShopController fills them for each pack after instantiating the
// template. It finds the cell through GetComponent on the returned node, so ShopCell must sit on
// that root node and not on a child.
engine::Node* BuildShopCell(engine::Node& parent) {
    engine::Node* cell = Sprite(&parent, "ShopCell", "shop_cell", {880, 230});
    auto* c = cell->AddComponent<ShopCell>();
    c->packLabel = Label(cell, "packLabel", "", 48, -250, 60, 340, "#7a2e00");

    // Each row holds the address of the cell field its label belongs in, so one loop can make the
    // icon and the label and store the pointer. A row with the wrong address would show one
    // power's count beside another's icon.
    struct Power {
        const char* name;
        const char* icon;
        engine::Text** field;
    } powers[] = {{"evenPowerTxt", "shop_power_even", &c->evenPowerTxt},
                  {"oddPowerTxt", "shop_power_odd", &c->oddPowerTxt},
                  {"highPowerTxt", "shop_power_high", &c->highPowerTxt},
                  {"lowPowerText", "shop_power_low", &c->lowPowerText}};
    // Icons land at x -370, -205, -40 and 125, with each label 78 to the right of its icon.
    float x = -370;
    for (const auto& p : powers) {
        Sprite(cell, p.icon, p.icon, {64, 64}, x, -45);
        *p.field = Label(cell, p.name, "", 40, x + 78, -45, 96, "#7a2e00");
        x += 165;
    }

    engine::Node* buy = Sprite(cell, "BuyButton", "shop_buy_button", {250, 100}, 285, 55);
    Sprite(buy, "CoinIcon", "shop_coin", {56, 56}, -80, 0);
    c->coins = Label(buy, "coins", "", 42, 25, 0, 160);
    // Captures the cell by pointer; the button is inside that cell's own subtree.
    buy->AddComponent<engine::Button>()->onClick = [c](const std::string&) {
        c->OnClickPurchaseCoin();
    };
    return cell;
}

void BuildShop(engine::Node& root) {
    engine::Node* shop = root.AddChild("ShopScreen");
    shop->AddComponent<engine::Canvas>();
    shop->order = kShopOrder;
    shop->scale = {0, 0, 0};
    Dim(shop, "ShopBackdrop");
    engine::Node* panel = Sprite(shop, "ShopPanel", "shop_panel", {980, 1560});
    Label(panel, "ShopTitle", "POWER SHOP", 76, 0, 680, 800, "#ffffff");
    Label(panel, "ShopHint", "Dice powers let you ask for the roll you need", 34, 0, 545, 860,
          "#fff3c4", false);

    // The controller has to sit on the ShopScreen node itself, because it opens and closes the
    // shop by scaling its own node().
    auto* ctl = shop->AddComponent<ShopController>();
    engine::Node* close = Sprite(panel, "closeShop", "shop_close", {120, 120}, 420, 700);
    // OnClickButton acts only on the name "closeShop", which is also this node's name.
    close->AddComponent<engine::Button>()->onClick = [ctl](const std::string& n) {
        ctl->OnClickButton(n);
    };

    engine::Node* list = panel->AddChild("ShopList");
    list->position = {0, -130, 0};
    auto* scroll = list->AddComponent<engine::ScrollView>();
    scroll->viewport = {900, 1260};
    scroll->horizontal = false;
    engine::Node* content = list->AddChild("shopCellParent");
    // Puts the first cell's slot against the top of the viewport: 1260 / 2 - 250 / 2 = 505, so a
    // 250 high slot centred there reaches up to 630, half the viewport's height. The next cell is
    // then at 255. Changing the viewport height means changing the 1260 here too.
    content->position = {0, 1260 / 2.0f - ShopController::kCellHeight / 2, 0};
    scroll->content = content;
    // Without this container the controller cannot instantiate a cell: it logs an error and the
    // shop stays shut.
    ctl->shopCellParent = content;
}

void BuildBuyCoinsPopup(engine::Node& root) {
    engine::Node* screen = root.AddChild("PurchaseScreen");
    screen->AddComponent<engine::Canvas>();
    screen->order = kPopupOrder;
    auto* ctl = screen->AddComponent<PurchaseController>();

    // The backdrop and the popup are hidden one by one, unlike the shop, where the whole screen
    // node is scaled to 0. The controller therefore keeps a pointer to each of them.
    engine::Node* bg = Dim(screen, "buyCoinsPopupBG");
    bg->scale = {0, 0, 0};
    ctl->buyCoinsPopupBG = bg;

    engine::Node* popup = Sprite(screen, "buyCoinsPopup", "shop_coins_popup", {940, 1160});
    popup->scale = {0, 0, 0};
    ctl->buyCoinsPopup = popup;
    Label(popup, "PopupTitle", "GET MORE COINS", 72, 0, 470, 800);
    Label(popup, "PopupText", "Top up your coins and keep playing!", 36, 0, 370, 820, "#fff3c4",
          false);

    engine::Node* close = Sprite(popup, "CloseRewardScreen", "shop_close", {110, 110}, 400, 500);
    close->AddComponent<engine::Button>()->onClick = [ctl](const std::string&) {
        ctl->CloseRewardScreen();
    };

    // Builds one offer box. The last three parameters are references to pointers, so the
    // controller's fields are assigned directly and are valid as soon as the call returns.
    auto offer = [&](const char* name, float x, const char* icon, const char* caption,
                     const char* button, const char* buttonSprite, engine::Text*& amount,
                     engine::Button*& btn, engine::Text*& btnText) {
        engine::Node* box = Sprite(popup, name, "shop_coins_offer", {400, 600}, x, -90);
        Sprite(box, "OfferIcon", icon, {200, 200}, 0, 140);
        amount = Label(box, "amount", "", 64, 0, -10, 360, "#7a2e00");
        Label(box, "OfferCaption", caption, 34, 0, -80, 360, "#7a2e00", false);
        engine::Node* b = Sprite(box, button, buttonSprite, {320, 110}, 0, -200);
        btn = b->AddComponent<engine::Button>();
        btnText = Label(b, "caption", "", 44, 0, 0, 300);
        return b;
    };
    // The boxes are 400 wide and centred at -215 and 215, so they cover -415 to -15 and 15 to 415:
    // a gap of 30 between them, inside the 940 wide popup.
    offer("AdOffer", -215, "shop_offer_ads", "for watching ads", "coinsByAdButton",
          "shop_offer_button_green", ctl->coinsByAdtext, ctl->coinsByAdButton,
          ctl->coinsByAdButtonText);
    offer("IAPOffer", 215, "shop_offer_coins", "from the store", "coinsByIAPButton",
          "shop_offer_button_blue", ctl->coinsByIAPText, ctl->coinsByIAPButton,
          ctl->coinsByIAPButtonText);
    // The amount texts sit on the offers; their nodes carry the field names.
    ctl->coinsByAdtext->node()->SetName("coinsByAdtext");
    ctl->coinsByIAPText->node()->SetName("coinsByIAPText");
    ctl->coinsByAdButtonText->node()->SetName("coinsByAdButtonText");
    ctl->coinsByAdButtonText->fontSize = 34;  // "3 of 4 watched" fits the button
    ctl->coinsByIAPButtonText->node()->SetName("coinsByIAPButtonText");
    // The click handlers can be set only now, since the two offer calls above are what fill the
    // button pointers.
    ctl->coinsByAdButton->onClick = [ctl](const std::string&) { ctl->ShowRV(); };
    ctl->coinsByIAPButton->onClick = [ctl](const std::string&) { ctl->BuyCoins(); };
}

void RegisterShopScreens(engine::World& world) {
    RegisterShopRoutes();
    // The name must equal ShopController::shopCellPrefab, which the controller passes to
    // Instantiate.
    world.RegisterTemplate("ShopCell", [](engine::Node& parent) { return BuildShopCell(parent); });
    // The callback keeps a reference to the world, so the world must outlive it. Screens with
    // other names get nothing from the shop.
    world.OnScreenLoaded([&world](const std::string& name) {
        if (name == "SplashScreen") {
            CreateShopServices(world);
        } else if (name == "Dashboard" || name == "LudoPlay" || name == "LudoPlayDiceLess") {
            BuildShop(world.screenRoot());
            BuildBuyCoinsPopup(world.screenRoot());
        }
    });
}

}  // namespace client

#pragma once

// The shop's part of every screen: the long-lived cloud, store and advert services created with
// the start-up screen, and the power shop and buy-coins popup laid over the lobby and the tables.

namespace engine {
class Node;
class World;
}  // namespace engine

namespace client {

// Registers the cell template and adds the shop's nodes whenever a screen is loaded.
void RegisterShopScreens(engine::World& world);

// Once per run (a later call makes copies that destroy themselves): FirebaseInfo, IAPManager and
// Ads on persistent nodes, in that order.
void CreateShopServices(engine::World& world);

// The power shop "ShopScreen" and the buy-coins popup "PurchaseScreen", both hidden, under `root`.
void BuildShop(engine::Node& root);
void BuildBuyCoinsPopup(engine::Node& root);
// The template of one pack cell ("ShopCell").
engine::Node* BuildShopCell(engine::Node& parent);

}  // namespace client

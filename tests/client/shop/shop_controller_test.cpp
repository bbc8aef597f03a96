// The power shop: rebuilding its cells from "INAPPPOWERLIST", their texts, the buy tap and the
// closing on "UC".

#include <gtest/gtest.h>

#include "client/core/gs.h"
#include "client/net/dedor_socket_connection.h"
#include "client/net/messages/decode.h"
#include "client/net/socket_event_manager.h"
#include "client/shop/shop_cell.h"
#include "client/shop/shop_controller.h"
#include "client/shop/shop_screens.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "shop_fixture.h"

using namespace client;
using namespace shoptest;

namespace {

// Each test gets a fresh world and its own settings file, and drives the shop the way the socket
// would: decoded lists go straight into the controller's receive method, and the results are read
// from its cells, its scale and the log.
class ShopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetConsole(false);
        CreateGlobalState(world);
        CreateSocketEventManager(world);
        // Unconnected: a request is logged on the traffic line and goes nowhere.
        world.persistentRoot().AddChild("Connection")->AddComponent<DEDORSocketConnection>();
        // The buy tap puts this id into its request as "uid".
        GS::Inst->userinfo.ID = "u1";
        RegisterShopScreens(world);
        world.RegisterScreen("Dashboard", [](engine::Node& root) { root.AddChild("Lobby"); });
        world.LoadScreenNow("Dashboard");
        shop = ShopController::Inst;
        ASSERT_NE(shop, nullptr);
    }
    std::string TextOf(const std::string& path) {
        engine::Node* n = shop->shopCellParent->FindPath(path);
        return n ? n->GetComponent<engine::Text>()->text : "<none>";
    }
    // Counts the nodes really left in the tree, while shopCellList is the controller's own list.
    // Each call advances the world by one frame.
    size_t CellNodes() {
        world.Step(kFrame);  // destroyed cells leave at the end of the frame
        return shop->shopCellParent->ChildCount();
    }

    // Declared before the world, so it is destroyed after it, and the current settings stay valid
    // while the world is torn down.
    SettingsFile settings;
    engine::World world;
    ShopController* shop = nullptr;
};

// The pack list as the door decodes it.
messages::PowerPackList List(const Json& data) {
    return messages::DecodePowerPackList(data);
}

// packId and even are Json so that a test can pass either a number or a string. The fixed fields
// mix both forms too, with lowPower as "1" and highPower as 5.
Json Pack(const char* id, Json packId, Json even, int coins) {
    return Json{{"_id", id},      {"packId", packId}, {"evenPower", even}, {"oddPower", 2},
                {"highPower", 5}, {"lowPower", "1"},  {"coins", coins}};
}

TEST_F(ShopTest, APackListFillsNamedCellsAndOpensTheShop) {
    EXPECT_EQ(shop->node()->scale.x, 0) << "hidden until the server sends a list";
    shop->OnReceive_INAPPPOWERLIST_DATA(
        List(Json::array({Pack("pack_a", 7, 3, 200), Pack("pack_b", "2", "12", 1000)})));
    EXPECT_EQ(shop->node()->scale.x, 1);
    ASSERT_EQ(shop->shopCellList.size(), 2u);
    // A cell's node is named by its index in the list, not by its pack id. TextOf and the buy test
    // rely on this to find cells by path.
    EXPECT_EQ(shop->shopCellList[0]->node()->name(), "0");
    EXPECT_EQ(shop->shopCellList[1]->node()->name(), "1");
    EXPECT_EQ(shop->shopCellList[1]->_id, "pack_b");
    // Numbers and strings give the same form of text: packId 7 becomes "7 PACK", and evenPower
    // "12" becomes "12x".
    EXPECT_EQ(TextOf("0/packLabel"), "7 PACK");
    EXPECT_EQ(TextOf("0/evenPowerTxt"), "3x");
    EXPECT_EQ(TextOf("0/oddPowerTxt"), "2x");
    EXPECT_EQ(TextOf("0/highPowerTxt"), "5x");
    EXPECT_EQ(TextOf("0/lowPowerText"), "1x");
    EXPECT_EQ(TextOf("0/BuyButton/coins"), "200");
    EXPECT_EQ(TextOf("1/evenPowerTxt"), "12x");
    EXPECT_EQ(shop->shopCellList[0]->node()->scale.x, 1);
}

TEST_F(ShopTest, TwoListsInARowLeaveOnlyTheSecondAndAnEmptyListStillOpens) {
    // No frame passes between the two lists, so the second arrives before the three old cells can
    // have left the tree. Old cells that were kept would make four nodes instead of one.
    shop->OnReceive_INAPPPOWERLIST_DATA(
        List(Json::array({Pack("a", 1, 1, 1), Pack("b", 2, 2, 2), Pack("c", 3, 3, 3)})));
    shop->OnReceive_INAPPPOWERLIST_DATA(List(Json::array({Pack("z", 9, 9, 9)})));
    EXPECT_EQ(CellNodes(), 1u);
    EXPECT_EQ(shop->shopCellList[0]->node()->name(), "0");
    EXPECT_EQ(shop->shopCellList[0]->_id, "z");

    // Closing first puts the scale back to 0, so the 1 checked below can come only from the empty
    // list.
    shop->CloseScreen();
    shop->OnReceive_INAPPPOWERLIST_DATA(List(Json::array()));
    EXPECT_EQ(CellNodes(), 0u);
    EXPECT_TRUE(shop->shopCellList.empty());
    EXPECT_EQ(shop->node()->scale.x, 1);
}

TEST_F(ShopTest, AnEntryWithoutAKeyStopsTheFillingThereAndKeepsTheCellsBefore) {
    Json bad = Pack("b", 2, 2, 2);
    bad.erase("coins");
    // Taken before the list is decoded, so an error logged while decoding or while filling is
    // found, but none from earlier.
    uint64_t since = engine::log::NextSeq();
    shop->OnReceive_INAPPPOWERLIST_DATA(
        List(Json::array({Pack("a", 1, 1, 1), bad, Pack("c", 3, 3, 3)})));
    // One cell means that "c" was dropped along with the bad entry, although it is complete.
    // Skipping only the bad entry would give two.
    EXPECT_EQ(CellNodes(), 1u);
    EXPECT_EQ(shop->shopCellList.size(), 1u);
    EXPECT_TRUE(engine::log::Contains(engine::log::Level::Error, "coins", since));
}

TEST_F(ShopTest, TheBuyTapSendsPurchasePowerAndUCClosesTheShop) {
    shop->OnReceive_INAPPPOWERLIST_DATA(List(Json::array({Pack("pack_small", 1, 2, 200)})));
    uint64_t since = engine::log::NextSeq();
    engine::Node* buy = shop->shopCellParent->FindPath("0/BuyButton");
    ASSERT_NE(buy, nullptr);
    EXPECT_TRUE(buy->GetComponent<engine::Button>()->Click());
    // The request's packid is the entry's "_id", not its packId, which is 1 here.
    EXPECT_TRUE(engine::log::Contains(
        R"(Send : </color>{"en":"PURCHASEPOWER","data":{"packid":"pack_small","uid":"u1"}})",
        since));
    EXPECT_EQ(shop->node()->scale.x, 1) << "the client changes nothing itself";

    engine::Node* close = world.FindNode("closeShop");
    EXPECT_TRUE(close->GetComponent<engine::Button>()->Click());
    EXPECT_EQ(shop->node()->scale.x, 0);
    shop->CloseScreen();  // "UC" while closed
    EXPECT_EQ(shop->node()->scale.x, 0);
}

}  // namespace

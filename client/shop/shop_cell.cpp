/*
 * Sends the buy request for one power pack over the socket connection, or just logs when its
 * manager does not exist yet.
 */
#include "client/shop/shop_cell.h"

#include "client/net/other_areas.h"
#include "client/net/socket_event_manager.h"
#include "engine/log.h"

namespace client {

void ShopCell::OnClickPurchaseCoin() {
    if (!SocketEventManager::Inst) {
        engine::log::Info("ShopCell: no SocketEventManager yet, \"PURCHASEPOWER\" not sent");
        return;
    }
    link::SendData(SocketEventManager::Inst->SEND_PURCHASEPOWER(_id));
}

}  // namespace client

#pragma once

// K: names of the stored settings and of the remote configuration, their defaults, and the time.
//
//   engine::Settings::Current()->GetString(K::Prefs::LAST_INT_TIME, K::Defaults::LAST_INT_TIME);
//   K::RemoteConfig::Defaults::ad_config   // JSON text used while no fetched value exists
//   int64_t now = K::Time();                // whole seconds since 1970-01-01 UTC

#include <cstdint>

namespace client {

struct K {
    struct Prefs {
        static constexpr const char* LOGIN = "LOGIN";
        static constexpr const char* USER_NAME = "USER_NAME";
        static constexpr const char* USER_EMAIL = "USER_EMAIL";
        static constexpr const char* PHOTO_URL = "PHOTO_URL";
        static constexpr const char* USER_ID = "USER_ID";
        static constexpr const char* LAST_INT_TIME = "LAST_INT_TIME";
        static constexpr const char* COINS_RV_COUNT = "COINS_RV_COUNT";
        // Store purchases not yet credited by the server, and reward tokens of adverts watched
        // to their end not yet paid: JSON texts (CoinCredits).
        static constexpr const char* PENDING_PURCHASES = "PENDING_PURCHASES";
        static constexpr const char* RV_TOKENS = "RV_TOKENS";
    };

    struct Defaults {
        static constexpr int LOGIN = 0;
        static constexpr const char* USER_NAME = "";
        static constexpr const char* USER_EMAIL = "";
        static constexpr const char* LAST_INT_TIME = "0";
        static constexpr int COINS_RV_COUNT = 0;
        static constexpr const char* PENDING_PURCHASES = "[]";
        static constexpr const char* RV_TOKENS = "[]";
    };

    struct RemoteConfig {
        static constexpr const char* ad_config = "ad_config";
        static constexpr const char* shop_coin_config = "shop_coin_config";

        struct Defaults {
            // The advert ids are the deployment's; these name the desktop sandbox's units.
            static constexpr const char* ad_config =
                R"({"int_firstAdTime":"15","int_interval":"15","appId":"sandbox-app",)"
                R"("bannerId":"sandbox-banner",)"
                R"("intIds":{"gameComplete":"sandbox-interstitial-gameComplete"},)"
                R"("rvIds":{"addCoins":"sandbox-rewarded-addCoins"}})";
            static constexpr const char* shop_coin_config =
                R"([{"coins":"5000","priceType":"ads","price":"4"},)"
                R"({"coins":"15000","priceType":"iap","price":"ludo_coinpack_1"}])";
        };
    };

    // The current Unix time in whole seconds (the fraction cut off).
    static int64_t Time();
};

}  // namespace client

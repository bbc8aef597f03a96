#include "client/services/curl_trust.h"

#include <curl/curl.h>

#include "client/core/startup_settings.h"

namespace client {

void ApplyServerTrust(void* curlEasy) {
    // libcurl copies the text. CAINFO replaces only the bundle file: the system's folder of
    // authorities is still searched.
    if (const std::string& ca = CurrentStartupSettings().caFile; !ca.empty())
        curl_easy_setopt(static_cast<CURL*>(curlEasy), CURLOPT_CAINFO, ca.c_str());
}

}  // namespace client

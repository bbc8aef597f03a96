#include "client/core/curl_trust.h"

#include <curl/curl.h>

#include "client/core/startup_settings.h"

namespace client {

void ApplyServerTrust(void* curlEasy, const std::string& url) {
    auto* e = static_cast<CURL*>(curlEasy);
    // Only web addresses: an address from a server message must not reach files or other
    // protocols. A redirect does not leave https: a page reached securely never hands the
    // request on in clear.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    const bool secure = url.rfind("https://", 0) == 0 || url.rfind("HTTPS://", 0) == 0;
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    // TLS 1.2 at least, whatever the system's OpenSSL configuration allows.
    curl_easy_setopt(e, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    // libcurl copies the text. CAINFO replaces only the bundle file: the system's folder of
    // authorities is still searched.
    if (const std::string& ca = CurrentStartupSettings().caFile; !ca.empty())
        curl_easy_setopt(e, CURLOPT_CAINFO, ca.c_str());
}

}  // namespace client

// libcurl's entry points as the game calls them, forwarding to the library opened on a thread of
// its own at start (client/core/curl_library.h) rather than by the program loader: libcurl and
// the two dozen libraries it needs would otherwise be loaded before main(), ahead of the window.

#define CURL_DISABLE_TYPECHECK  // the entry points are defined here, not only called
#include "client/core/curl_library.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <future>
#include <mutex>

#include "engine/log.h"

namespace client {

namespace {

// One pointer for each libcurl function the game calls, typed from the header's own declaration.
// Another function needs a member here, a find line in Open and a forwarding definition below.
struct CurlApi {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_easy_escape) easy_escape = nullptr;
    decltype(&::curl_free) free = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
};

// Null when the library or one of its functions is missing (logged once).
const CurlApi* Open() {
    // Static because callers go on using the returned pointer. Open runs once, so a single thread
    // fills the table before the future hands it out.
    static CurlApi api;
    // RTLD_NOW resolves the library's symbols here, on the opening thread, so an unresolved one
    // fails now and not in the middle of a transfer. The handle is not closed, which keeps the
    // pointers in the table valid.
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        engine::log::Error("libcurl could not be opened: {}", dlerror());
        return nullptr;
    }
    bool complete = true;
    // Looks a name up and casts it to its member's type. A miss only clears the flag, so the log
    // names each absent function and not just the first.
    auto find = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
        if (!fn) {
            engine::log::Error("libcurl has no {}", name);
            complete = false;
        }
    };
    find(api.global_init, "curl_global_init");
    find(api.easy_init, "curl_easy_init");
    find(api.easy_setopt, "curl_easy_setopt");
    find(api.easy_getinfo, "curl_easy_getinfo");
    find(api.easy_perform, "curl_easy_perform");
    find(api.easy_cleanup, "curl_easy_cleanup");
    find(api.easy_strerror, "curl_easy_strerror");
    find(api.easy_escape, "curl_easy_escape");
    find(api.free, "curl_free");
    find(api.multi_init, "curl_multi_init");
    find(api.multi_add_handle, "curl_multi_add_handle");
    find(api.multi_remove_handle, "curl_multi_remove_handle");
    find(api.multi_perform, "curl_multi_perform");
    find(api.multi_info_read, "curl_multi_info_read");
    find(api.multi_cleanup, "curl_multi_cleanup");
    // One missing function discards the whole table, because the forwarders test the table pointer
    // and not its single members.
    return complete ? &api : nullptr;
}

std::once_flag gStarted;
std::shared_future<const CurlApi*> gOpening;

void Start() {
    // The flag lets OpenCurlAhead and a first libcurl call meet without opening the library twice.
    // launch::async forces a separate thread; a deferred task would not begin until the first
    // get().
    std::call_once(gStarted, [] { gOpening = std::async(std::launch::async, Open).share(); });
}

// Blocks until Open has returned and gives the same pointer from then on; a null result is final,
// with no second try. A shared future may be read with get() again and again, a plain one only
// once.
const CurlApi* Api() {
    Start();
    return gOpening.get();
}

}  // namespace

void OpenCurlAhead() {
    Start();
}

}  // namespace client

using client::Api;

extern "C" {

CURLcode curl_global_init(long flags) {
    auto* a = Api();
    return a ? a->global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void) {
    auto* a = Api();
    return a ? a->easy_init() : nullptr;
}

// Variadic arguments cannot be passed on as they stand, so the one argument is read with its
// proper type and given again. A missing library is reported ahead of a null handle.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    auto* a = Api();
    if (!a || !curl) return a ? CURLE_BAD_FUNCTION_ARGUMENT : CURLE_FAILED_INIT;
    // The option's number says the type of its one argument, as in libcurl itself.
    va_list arg;
    va_start(arg, option);
    CURLcode r;
    // Option numbers lie in blocks of 10000 by argument type: CURLOPT_TIMEOUT_MS (155) is read as
    // a long, CURLOPT_URL (10002) as an object pointer, CURLOPT_WRITEFUNCTION (20011) as a
    // function pointer. The tests rely on their rising order, and reading the wrong type is
    // undefined behaviour.
    if (option < CURLOPTTYPE_OBJECTPOINT)
        r = a->easy_setopt(curl, option, va_arg(arg, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        r = a->easy_setopt(curl, option, va_arg(arg, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        r = a->easy_setopt(curl, option, va_arg(arg, void (*)()));
    else if (option < CURLOPTTYPE_BLOB)
        r = a->easy_setopt(curl, option, va_arg(arg, curl_off_t));
    else
        r = a->easy_setopt(curl, option, va_arg(arg, void*));
    va_end(arg);
    return r;
}

CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    auto* a = Api();
    // On either failure the caller's variable is not written and keeps the value it had.
    if (!a || !curl) return a ? CURLE_BAD_FUNCTION_ARGUMENT : CURLE_FAILED_INIT;
    // Every piece of information is written through a pointer.
    va_list arg;
    va_start(arg, info);
    void* out = va_arg(arg, void*);
    va_end(arg);
    return a->easy_getinfo(curl, info, out);
}

CURLcode curl_easy_perform(CURL* curl) {
    auto* a = Api();
    return a ? a->easy_perform(curl) : CURLE_FAILED_INIT;
}

void curl_easy_cleanup(CURL* curl) {
    if (auto* a = Api(); a && curl) a->easy_cleanup(curl);
}

const char* curl_easy_strerror(CURLcode code) {
    auto* a = Api();
    // The fallback is a literal, so like libcurl's own texts it is not to be freed.
    return a ? a->easy_strerror(code) : "libcurl is missing";
}

char* curl_easy_escape(CURL* curl, const char* string, int length) {
    auto* a = Api();
    return a ? a->easy_escape(curl, string, length) : nullptr;
}

void curl_free(void* p) {
    if (auto* a = Api(); a && p) a->free(p);
}

CURLM* curl_multi_init(void) {
    auto* a = Api();
    return a ? a->multi_init() : nullptr;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
    auto* a = Api();
    if (!a || !multi || !easy) return CURLM_BAD_HANDLE;
    return a->multi_add_handle(multi, easy);
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
    auto* a = Api();
    if (!a || !multi || !easy) return CURLM_BAD_HANDLE;
    return a->multi_remove_handle(multi, easy);
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    auto* a = Api();
    if (!a || !multi) {
        // Zeroed so that a caller looping until no transfer runs comes to an end and does not read
        // an unset count.
        if (running) *running = 0;
        return CURLM_BAD_HANDLE;
    }
    return a->multi_perform(multi, running);
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
    auto* a = Api();
    if (!a || !multi) {
        // As above: a null message with nothing left ends the caller's reading loop.
        if (left) *left = 0;
        return nullptr;
    }
    return a->multi_info_read(multi, left);
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
    auto* a = Api();
    return a && multi ? a->multi_cleanup(multi) : CURLM_BAD_HANDLE;
}

}  // extern "C"

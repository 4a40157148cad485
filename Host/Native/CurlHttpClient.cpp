#include "Host/Native/CurlHttpClient.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

#include <curl/curl.h>

namespace {
// libcurl and the TLS, Kerberos and LDAP libraries below it are a third of a headless start's time
// and memory, and most runs send no request: the library is loaded when the first request is sent,
// by its soname from the system's library path, where the dynamic linker would have found it.
struct Curl {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_reset) easy_reset = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
};

template <class F>
bool Bind(void* library, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(library, name));
    return f != nullptr;
}

// Null when there is no libcurl: every request then fails, as it would without a network.
const Curl* LoadCurl() {
    static const Curl* loaded = []() -> const Curl* {
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        static Curl c;
        if (!library || !Bind(library, "curl_global_init", c.global_init) ||
            !Bind(library, "curl_easy_init", c.easy_init) || !Bind(library, "curl_easy_reset", c.easy_reset) ||
            !Bind(library, "curl_easy_setopt", c.easy_setopt) || !Bind(library, "curl_easy_perform", c.easy_perform) ||
            !Bind(library, "curl_easy_getinfo", c.easy_getinfo) ||
            !Bind(library, "curl_easy_cleanup", c.easy_cleanup) || c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            std::fprintf(stderr, "http: cannot load libcurl.so.4 (%s): no request is sent\n",
                         library ? "a function is missing" : dlerror());
            return nullptr;
        }
        return &c;
    }();
    return loaded;
}

struct Transfer {
    std::string body;
    size_t maxBytes;
    const bool* stop;
    std::mutex* mutex;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > t->maxBytes) return 0;  // aborts the transfer
    t->body.append(data, n);
    return n;
}

// libcurl asks this often (at least once a second, also while connecting): a non-zero answer aborts,
// which keeps the destructor from waiting out a slow server.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    std::lock_guard lock(*t->mutex);
    return *t->stop ? 1 : 0;
}

}  // namespace

CurlHttpClient::CurlHttpClient(CurlHttpOptions options) : options_(options) {}

CurlHttpClient::~CurlHttpClient() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void CurlHttpClient::Get(const std::string& url, std::function<void(const std::string& body)> onSuccess) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({url, std::move(onSuccess)});
    }
    // A game that sends nothing starts no thread and loads no libcurl.
    if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
    wake_.notify_one();
}

void CurlHttpClient::Poll() {
    if (!anyDone_.load(std::memory_order_acquire)) return;
    {
        std::lock_guard lock(mutex_);
        anyDone_.store(false, std::memory_order_relaxed);
        if (done_.empty()) return;
        running_.swap(done_);
    }
    for (Done& d : running_)
        if (d.onSuccess) d.onSuccess(d.body);
    running_.clear();
}

size_t CurlHttpClient::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + busy_;
}

void CurlHttpClient::Work() {
    const Curl* api = LoadCurl();
    // One handle for every request, so connections to the same host are reused.
    CURL* curl = api ? api->easy_init() : nullptr;
    for (;;) {
        Request request;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) break;
            request = std::move(queue_.front());
            queue_.pop_front();
            ++busy_;
        }
        bool ok = false;
        Transfer transfer{std::string(), options_.maxBodyBytes, &stop_, &mutex_};
        if (curl) {
            api->easy_reset(curl);
            api->easy_setopt(curl, CURLOPT_URL, request.url.c_str());
            api->easy_setopt(curl, CURLOPT_HTTPGET, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
            api->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
#else
            api->easy_setopt(curl, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
            api->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
            api->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
            api->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
            api->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count()));
            api->easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.totalTimeout.count()));
            api->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            api->easy_setopt(curl, CURLOPT_USERAGENT, "busker/1");
            api->easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
            api->easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
            api->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
            api->easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
            api->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
            long status = 0;
            if (api->easy_perform(curl) == CURLE_OK &&
                api->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK)
                ok = status > 0 && status < 400;
        }
        std::lock_guard lock(mutex_);
        --busy_;
        if (ok && !stop_) {
            done_.push_back({std::move(request.onSuccess), std::move(transfer.body)});
            anyDone_.store(true, std::memory_order_release);
        }
    }
    if (curl) api->easy_cleanup(curl);
}

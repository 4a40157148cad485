#include "Host/Native/CurlHttpClient.h"

#include <mutex>

#include <curl/curl.h>

namespace {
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

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
}  // namespace

CurlHttpClient::CurlHttpClient(CurlHttpOptions options) : options_(options) {
    GlobalInit();
    worker_ = std::thread([this] { Work(); });
}

CurlHttpClient::~CurlHttpClient() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

void CurlHttpClient::Get(const std::string& url, std::function<void(const std::string& body)> onSuccess) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({url, std::move(onSuccess)});
    }
    wake_.notify_one();
}

void CurlHttpClient::Poll() {
    {
        std::lock_guard lock(mutex_);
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
    // One handle for every request, so connections to the same host are reused.
    CURL* curl = curl_easy_init();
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
            curl_easy_reset(curl);
            curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
            curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
#else
            curl_easy_setopt(curl, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
            curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
            curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count()));
            curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.totalTimeout.count()));
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(curl, CURLOPT_USERAGENT, "busker/1");
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
            curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
            curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
            curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
            long status = 0;
            if (curl_easy_perform(curl) == CURLE_OK &&
                curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK)
                ok = status > 0 && status < 400;
        }
        std::lock_guard lock(mutex_);
        --busy_;
        if (ok && !stop_) done_.push_back({std::move(request.onSuccess), std::move(transfer.body)});
    }
    if (curl) curl_easy_cleanup(curl);
}

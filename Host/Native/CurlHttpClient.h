#pragma once
// HttpClient on libcurl. Requests run one after another on a worker thread; the continuations of the
// successful ones wait for Poll() on the main thread. Failures (no network, status 400 and up, a body
// too large) are dropped without a word, as the callers want.
#include <chrono>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Services.h"

struct CurlHttpOptions {
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds totalTimeout{10000};
    size_t maxBodyBytes = 1 << 20;
};

class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(CurlHttpOptions options = {});
    // Abandons what is queued and aborts a running transfer; returns within about a second.
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void Get(const std::string& url, std::function<void(const std::string& body)> onSuccess) override;
    void Poll() override;

    // Requests handed over and not yet finished (for tests and the debug panel).
    size_t pending() const;

private:
    using Continuation = std::function<void(const std::string&)>;
    struct Request {
        std::string url;
        Continuation onSuccess;
    };
    struct Done {
        Continuation onSuccess;
        std::string body;
    };

    void Work();

    CurlHttpOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> queue_;
    std::vector<Done> done_;
    std::atomic<bool> anyDone_{false};  // done_ holds something: a frame with none takes no lock
    std::vector<Done> running_;         // Poll's own list, so continuations run without the lock
    size_t busy_ = 0;
    bool stop_ = false;
    std::thread worker_;
};

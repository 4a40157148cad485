#include "Host/Web/FetchHttpClient.h"

#include <emscripten/fetch.h>

#include <cstring>

#include "Engine/Log.h"

namespace {
struct Request {
    std::weak_ptr<FetchHttpClient::Inbox> inbox;
    std::function<void(const std::string&)> onSuccess;
};

// The request rides through the C callbacks as userData and is owned again here; the fetch is done,
// so closing it frees nothing the browser still writes to.
std::unique_ptr<Request> Finish(emscripten_fetch_t* fetch) {
    std::unique_ptr<Request> request(static_cast<Request*>(fetch->userData));
    if (auto inbox = request->inbox.lock()) --inbox->inFlight;
    return request;
}

void OnSuccess(emscripten_fetch_t* fetch) {
    std::string body(fetch->data ? fetch->data : "", static_cast<size_t>(fetch->numBytes));
    std::unique_ptr<Request> request = Finish(fetch);
    emscripten_fetch_close(fetch);
    auto inbox = request->inbox.lock();
    if (!inbox) return;
    inbox->ready.push_back([onSuccess = std::move(request->onSuccess), body = std::move(body)] {
        if (onSuccess) onSuccess(body);
    });
}

void OnError(emscripten_fetch_t* fetch) {
    // The address may carry query values of the player; the status is enough to tell what failed.
    Log::Warning("http: a request failed with status " + std::to_string(fetch->status));
    Finish(fetch);
    emscripten_fetch_close(fetch);
}
}  // namespace

FetchHttpClient::FetchHttpClient() : inbox_(std::make_shared<Inbox>()) {}

FetchHttpClient::~FetchHttpClient() = default;

void FetchHttpClient::Get(const std::string& url, std::function<void(const std::string& body)> onSuccess) {
    // The browser throws on an address it cannot open, out of reach of our callbacks.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        Log::Warning("http: not an http(s) address; request dropped");
        return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = kTimeoutMs;
    attr.onsuccess = OnSuccess;
    attr.onerror = OnError;
    auto request = std::make_unique<Request>(Request{inbox_, std::move(onSuccess)});
    attr.userData = request.release();  // owned again in Finish()
    ++inbox_->inFlight;
    emscripten_fetch(&attr, url.c_str());
}

void FetchHttpClient::Poll() {
    // A continuation may start another request; that one's answer waits for a later Poll.
    std::deque<std::function<void()>> ready;
    ready.swap(inbox_->ready);
    for (auto& run : ready) run();
}

int FetchHttpClient::pending() const { return inbox_->inFlight + static_cast<int>(inbox_->ready.size()); }

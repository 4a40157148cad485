#pragma once
// HTTP for the browser through emscripten's fetch. The browser verifies TLS; each request gives up
// after a time-out. A success's continuation waits in a queue until the frame loop's Poll(), so it
// runs on the main thread inside a frame like every other game callback; failures are logged and dropped.
#include <deque>
#include <memory>

#include "Engine/Services.h"

class FetchHttpClient : public HttpClient {
public:
    static constexpr unsigned long kTimeoutMs = 10000;

    FetchHttpClient();
    ~FetchHttpClient() override;

    void Get(const std::string& url, std::function<void(const std::string& body)> onSuccess) override;
    void Poll() override;
    int pending() const;

    // What finished requests leave for Poll(); shared with requests still in flight, which may outlive
    // the client (the browser cannot cancel them safely).
    struct Inbox {
        std::deque<std::function<void()>> ready;
        int inFlight = 0;
    };

private:
    std::shared_ptr<Inbox> inbox_;
};

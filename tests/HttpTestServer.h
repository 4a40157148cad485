#pragma once
// A real HTTP server on 127.0.0.1 for tests, on a port of its own, running on a thread.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct HttpTestServer {
    struct Seen {
        std::string path;
        std::string rawQuery;                            // as it came over the wire
        std::multimap<std::string, std::string> params;  // decoded by the server

        // The query's keys in the order they came.
        std::vector<std::string> Keys() const {
            std::vector<std::string> keys;
            size_t start = 0;
            while (start <= rawQuery.size() && !rawQuery.empty()) {
                size_t amp = rawQuery.find('&', start);
                std::string pair = rawQuery.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
                keys.push_back(pair.substr(0, pair.find('=')));
                if (amp == std::string::npos) break;
                start = amp + 1;
            }
            return keys;
        }
        std::string Param(const std::string& key) const {
            auto it = params.find(key);
            return it == params.end() ? "<missing>" : it->second;
        }
    };

    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::vector<Seen> seen;

    HttpTestServer() {
        server.set_tcp_nodelay(true);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // A stop before the loop runs would be lost, and the join would wait for ever.
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HttpTestServer() {
        server.stop();
        thread.join();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }

    // Answers every GET of `path` with `status` and `body`, noting what came.
    void Answer(const std::string& path, int status, const std::string& body) {
        server.Get(path, [this, status, body](const httplib::Request& req, httplib::Response& res) {
            Seen s;
            s.path = req.path;
            auto q = req.target.find('?');
            if (q != std::string::npos) s.rawQuery = req.target.substr(q + 1);
            s.params = req.params;
            {
                std::lock_guard lock(mutex);
                seen.push_back(std::move(s));
            }
            res.status = status;
            res.set_content(body, "text/plain");
            // A kept-alive connection would hold the server's stop for seconds.
            res.set_header("Connection", "close");
        });
    }

    size_t Count() {
        std::lock_guard lock(mutex);
        return seen.size();
    }
};

// Calls `poll` until `done` holds or `timeout` passes.
inline bool PollUntil(const std::function<void()>& poll, const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    poll();
    return done();
}

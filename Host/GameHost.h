#pragma once
// One running game, put together the same way for every target and the test fixtures: the app on the
// target's services, the interface layer, the designers' content and the main scene, the house ads on
// the frame's real time, the focus rules around full-screen ads, and the input queue every target feeds.
// A target supplies only its services and its loop.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Engine/App.h"
#include "Host/FocusKeeper.h"
#include "Host/InputQueue.h"

class HouseAdService;

// The services of one start of the game; the host keeps them until that start's app is gone.
// A new service is one more line where a target fills this in: `s.app.Add<Clipboard>(&s.Keep(...))`,
// plus `s.ticks.push_back(...)` when it runs on the frame's time.
struct HostServices {
    HostServices() = default;
    HostServices(HostServices&&) = default;
    HostServices& operator=(HostServices&&) = default;
    ~HostServices();

    AppServices app;                // what the game reaches; its ads are the house ads below
    HouseAdService* ads = nullptr;  // ticked after every frame; a video over the screen takes the focus
    // Services with a clock of their own, run after every frame (after the ads) with its real time.
    std::vector<std::function<void(float realDt)>> ticks;

    // Hands a service over to this start: it lives until the start's app is gone.
    template <class T>
    T& Keep(std::unique_ptr<T> service) {
        T& kept = *service;
        kept_.push_back(std::shared_ptr<T>(std::move(service)));
        return kept;
    }

private:
    std::vector<std::shared_ptr<void>> kept_;  // let go in reverse order of keeping
};

class GameHost {
public:
    // Makes the services of one start. It runs at every Start, after the last start's services are
    // gone, as a new process opens its store again; services that outlive a start stay with the target.
    using OpenServices = std::function<HostServices()>;

    GameHost(AppOptions options, OpenServices open);
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    // Read at every Start: a restart may change the culture or the configuration.
    AppOptions& options() { return options_; }

    // Opens the services, makes the app and loads the main scene; throws when the configuration is
    // broken (the services are let go again).
    void Start();
    // One frame: this frame's queued input, then the app's step of `dt` real seconds.
    void Step(float dt);
    // As a phone closes the app: focus lost, then quit; the app and its services are gone afterwards.
    void Close();
    // A crash: the app and its services are gone at once, no callbacks run.
    void Kill();
    bool running() const { return app_ != nullptr; }

    App& app() { return *app_; }
    HostServices& services() { return *services_; }
    HouseAdService& ads() { return *services_->ads; }
    // Every pointer event of the target goes here; Step turns them into frames.
    InputQueue& input() { return input_; }
    // The app's focus follows the window's (or the driver's) and any full-screen ad.
    FocusKeeper& focus() { return focus_; }

private:
    void Drop();

    AppOptions options_;
    OpenServices open_;
    std::optional<HostServices> services_;
    std::unique_ptr<App> app_;
    InputQueue input_;
    FocusKeeper focus_;
};

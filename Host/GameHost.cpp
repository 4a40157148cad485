/*
 * Builds and tears down one run of the game. Start opens the services, makes the app on them and
 * loads the main scene; Step passes it queued input and time, and needs a running app. Close, Kill
 * and the destructor all end in Drop.
 */
#include "Host/GameHost.h"

#include <stdexcept>

#include "Content/Content.h"
#include "Engine/UiSystemImpl.h"
#include "Host/HouseAdService.h"
#include "Scripts/Managers/AdsController.h"
#include "Scripts/Managers/Singlton.h"

// Popping from the back fixes the order, which the vector's own destructor does not promise.
HostServices::~HostServices() {
    while (!kept_.empty()) kept_.pop_back();
}

GameHost::GameHost(AppOptions options, OpenServices open) : options_(std::move(options)), open_(std::move(open)) {}

GameHost::~GameHost() { Drop(); }

void GameHost::Start() {
    if (app_) throw std::logic_error("the game is already running");
    // A start is a new process: the managers' static state begins afresh.
    ManagerStatics::ResetAll();
    AdsController::Instance = nullptr;
    services_.emplace(open_());
    HostServices& s = *services_;
    if (s.ads) s.app.ads = s.ads;
    try {
        app_ = std::make_unique<App>(options_, s.app);
        // Pointers press the interface's buttons before the game sees them as taps on the street.
        app_->SetUiSystem(std::make_unique<UiSystemImpl>(*app_));
        app_->onFrameEnd = [&s](float realDt) {
            if (s.ads) s.ads->Tick(realDt);
            for (auto& tick : s.ticks) tick(realDt);
        };
        if (s.ads) focus_.Attach(*app_, *s.ads);
        RegisterContent(*app_);
        app_->LoadScene(BuildMainScene);
    } catch (...) {
        // Clears a half-made start, so that a later Start is not refused.
        Drop();
        throw;
    }
}

void GameHost::Step(float dt) {
    input_.NextFrame(app_->input());
    app_->Step(dt);
}

void GameHost::Close() {
    if (!app_) return;
    focus_.SetWindowFocus(false);
    app_->Quit();
    Drop();
}

void GameHost::Kill() { Drop(); }

void GameHost::Drop() {
    // Users go before what they point to: the focus and onFrameEnd hold plain pointers or
    // references.
    focus_.Detach();
    app_.reset();
    services_.reset();
}

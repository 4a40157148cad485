/*
 * Runs the game as if it were a process that can be started, closed, killed and started again
 * inside one program. Start makes the services if there are none and gives a new App raw pointers
 * to them; Close and Kill drop the app first and the services after it. clockOffset_ outlives
 * both, so time that passes while the game is down reaches the next start's clock.
 */
#include "Targets/headless/HeadlessGame.h"

#include <stdexcept>

#include "Content/Content.h"
#include "Host/HouseAdService.h"
#include "Host/LimitedAdvertisingId.h"
#include "Host/MemoryClipboard.h"
#include "Host/MemorySettingsStore.h"
#include "Host/Native/CurlHttpClient.h"
#include "Host/Native/SqliteSettingsStore.h"
#include "Host/Native/SystemClock.h"
#include "Engine/UiSystemImpl.h"
#include "Engine/Log.h"
#include "Scripts/Managers/Singlton.h"
#include "Scripts/Managers/AdsController.h"

namespace {
// On a phone the motor buzzes; here each impulse is counted and logged.
class LoggingHaptics : public Haptics {
public:
    int impacts = 0;
    void LightImpact() override {
        ++impacts;
        Log::Info("haptics: light impact");
    }
};
}  // namespace

// Any fixed moment will do; a weekday noon keeps local-time texts plain.
const DateTime kGameClockStart{2026, 1, 7, 12, 0, 0, 0};

struct HeadlessGame::Services {
    std::unique_ptr<SettingsStore> store;
    CurlHttpClient http;
    std::unique_ptr<HouseAdService> ads;
    LoggingHaptics haptics;
    LimitedAdvertisingId advertisingId;
    SystemClock clock;
    MemoryClipboard clipboard;
};

HeadlessGame::HeadlessGame(AppOptions options, GameSetup setup)
    : options_(std::move(options)), setup_(std::move(setup)) {
    options_.headless = !setup_.windowed;
}

HeadlessGame::~HeadlessGame() {
    // The app goes first, since it holds raw pointers into services_.
    app_.reset();
    DropServices();
}

void HeadlessGame::MakeServices() {
    services_ = std::make_unique<Services>();
    if (options_.dataDir == ":memory:") services_->store = std::make_unique<MemorySettingsStore>();
    else services_->store = std::make_unique<SqliteSettingsStore>(options_.dataDir);
    services_->ads = std::make_unique<HouseAdService>(HouseAdService::LoadSettings(options_.assetsDir),
                                                      setup_.scriptedAds, options_.seed);
    if (setup_.gameClock) services_->clock.Freeze(kGameClockStart);
    // The clock is new with each set of services; the offset DropServices saved puts back the time
    // already passed.
    services_->clock.Advance(clockOffset_);
    store_ = services_->store.get();
    ads_ = services_->ads.get();
    clock_ = &services_->clock;
}

void HeadlessGame::DropServices() {
    if (services_) clockOffset_ = services_->clock.Offset();
    services_.reset();
    store_ = nullptr;
    ads_ = nullptr;
    clock_ = nullptr;
}

void HeadlessGame::Start() {
    // A start is a new process: the managers' static state begins afresh.
    ManagerStatics::ResetAll();
    AdsController::Instance = nullptr;
    // clipboard() may have made the services already; a second set would leave the reference it
    // returned dangling.
    if (!services_) MakeServices();
    AppServices s;
    s.store = services_->store.get();
    s.http = &services_->http;
    s.ads = services_->ads.get();
    s.haptics = setup_.haptics ? setup_.haptics : &services_->haptics;
    s.advertisingId = &services_->advertisingId;
    s.clock = &services_->clock;
    s.clipboard = setup_.clipboard ? setup_.clipboard : &services_->clipboard;
    app_ = std::make_unique<App>(options_, s);
    HouseAdService* ads = ads_;
    // A frozen clock is moved by frame time. Otherwise this is null, as the real clock moves by
    // itself.
    SystemClock* clock = setup_.gameClock ? clock_ : nullptr;
    app_->onFrameEnd = [ads, clock](float realDt) {
        ads->Tick(realDt);
        if (clock) clock->Advance(realDt);
    };
    // Pointers press the interface's buttons before the game sees them as taps on the street.
    app_->SetUiSystem(std::make_unique<UiSystemImpl>(*app_));
    RegisterContent(*app_);
    app_->LoadScene(BuildMainScene);
    focus_.Attach(*app_, *ads_);
}

void HeadlessGame::Close() {
    if (!app_) return;
    // Losing focus and quitting both need a live app, so they come before the reset. Kill skips
    // them.
    focus_.SetWindowFocus(false);
    app_->Quit();
    app_.reset();
    DropServices();
}

void HeadlessGame::Kill() {
    app_.reset();
    DropServices();
}

void HeadlessGame::LetTimePass(double seconds) {
    // With services up, their clock moves at once; without them the amount waits in clockOffset_
    // for MakeServices.
    if (services_) {
        services_->clock.Advance(seconds);
        return;
    }
    // The negated form also refuses NaN.
    if (!(seconds >= 0 && seconds <= clockRoom()))
        throw std::invalid_argument("HeadlessGame::LetTimePass: out of the clock's range");
    clockOffset_ += seconds;
}

double HeadlessGame::clockRoom() const {
    return SystemClock::kMaxOffset - (services_ ? services_->clock.Offset() : clockOffset_);
}

// Counts from 0 again with each new set of services, and leaves out impulses sent to
// setup_.haptics.
int HeadlessGame::hapticImpacts() const { return services_ ? services_->haptics.impacts : 0; }

MemoryClipboard& HeadlessGame::clipboard() {
    // Works before Start too. The reference lasts until the services are dropped.
    if (!services_) MakeServices();
    return services_->clipboard;
}

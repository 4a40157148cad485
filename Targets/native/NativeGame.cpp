/*
 * Puts together the services one start of the game runs on and hands them to the host. The
 * constructor gives the host a callback to Open, which first checks the configuration, then builds
 * store, HTTP client and ads into a HostServices. Clock, haptics counter, clipboard and sound
 * belong to the NativeGame itself and are passed as plain pointers, so they carry over from one
 * start to the next.
 */
#include "Targets/native/NativeGame.h"

#include "Content/Content.h"
#include "Engine/Audio/Audio.h"
#include "Engine/Log.h"
#include "Host/HouseAdService.h"
#include "Host/LimitedAdvertisingId.h"
#include "Host/MemoryClipboard.h"
#include "Host/MemorySettingsStore.h"
#include "Host/OfflineHttpClient.h"
#include "Host/SilentAudioSink.h"
#include "Host/Native/CurlHttpClient.h"
#include "Host/Native/InstallPaths.h"
#include "Host/Native/SqliteSettingsStore.h"
#include "Scripts/Data/Progression.h"
#include "Scripts/Data/StaticData.h"

void NativeGame::LoggingHaptics::LightImpact() {
    ++impacts;
    Log::Trace(LogLevel::Info, "haptics: light impact");
}

namespace {
// Any fixed moment will do; a weekday noon keeps local-time texts plain.
const DateTime kGameClockStart{2026, 1, 7, 12, 0, 0, 0};

// Overwrites whatever headless value the caller's options held: the setup alone decides.
AppOptions WithHeadless(AppOptions options, bool windowed) {
    options.headless = !windowed;
    return options;
}
}  // namespace

NativeGame::NativeGame(AppOptions options, GameSetup setup)
    : setup_(setup), host_(WithHeadless(std::move(options), setup.windowed), [this] { return Open(); }) {
    // Done here and not in Open, so a game closed and started again goes on from the time it had
    // reached instead of jumping back to noon.
    if (setup_.gameClock) clock_.Freeze(kGameClockStart);
}

// host_ is declared last and so destroyed first, while the clock, clipboard and audio its services
// point to still exist.
NativeGame::~NativeGame() = default;

HostServices NativeGame::Open() {
    const AppOptions& o = host_.options();
    // A configuration that will be refused is refused before the store opens: a game that cannot
    // start makes nothing on disk.
    CheckContentNames(StaticData::LoadFile(StaticData::FileFor(o)));
    Progression::LoadFile(Progression::FileFor(o));
    HostServices s;
    if (o.dataDir == ":memory:") s.app.store = &s.Keep(std::make_unique<MemorySettingsStore>());
    else s.app.store = &s.Keep(std::make_unique<SqliteSettingsStore>(o.dataDir));
    if (setup_.network) s.app.http = &s.Keep(std::make_unique<CurlHttpClient>());
    else s.app.http = &s.Keep(std::make_unique<OfflineHttpClient>());
    s.ads = &s.Keep(
        std::make_unique<HouseAdService>(HouseAdService::LoadSettings(o.assetsDir), setup_.scriptedAds, o.seed));
    haptics_.impacts = 0;  // counted per start
    s.app.haptics = setup_.haptics ? setup_.haptics : &haptics_;
    s.app.advertisingId = &s.Keep(std::make_unique<LimitedAdvertisingId>());
    s.app.clock = &clock_;
    s.app.Add<Clipboard>(setup_.clipboard ? setup_.clipboard : &clipboard_);
    if (setup_.gameClock) s.ticks.push_back([this](float realDt) { clock_.Advance(realDt); });
    if (setup_.sound == GameSetup::Sound::None) return s;
    if (!audio_) {
        audio_ = std::make_unique<Audio>(SharedSoundBank(o.assetsDir, BakedDir()));
        if (setup_.sound == GameSetup::Sound::Silent) sink_ = std::make_unique<SilentAudioSink>();
    }
    s.app.Add<Audio>(audio_.get());
    // sink_ exists only for silent sound; for a device the mixer gets no tick here, as the target
    // plays the mix itself.
    if (sink_) s.ticks.push_back([this](float realDt) { sink_->Advance(audio_->mixer(), realDt); });
    return s;
}

// busker-replay: a seeded game stepped at a fixed rate with taps at given frames, as the page plays
// with ?fixed=60, printing a checkpoint (frame, digest of every transform so far, state) every EVERY
// frames and at the end every node's transform. Built natively and for node, so that the two and the
// page can be compared bit for bit:
//   busker-replay --seed 7 --screen 780x1688 --frames 36000 --every 600 --taps 900:390:900,1800:390:900
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Host/GameHost.h"
#include "Host/HouseAdService.h"
#include "Host/LimitedAdvertisingId.h"
#include "Host/MemoryClipboard.h"
#include "Host/MemorySettingsStore.h"
#include "Host/OfflineHttpClient.h"
#include "Host/RunDigest.h"

namespace {
struct Tap {
    long long frame = 0;
    float x = 0, y = 0;
};

// With the default of 0 frames, main takes no step and prints only the final transforms. At the
// defaults of 60 fps and a checkpoint every 600 frames, checkpoints are ten seconds of play apart.
struct Args {
    AppOptions options;
    long long frames = 0;
    long long every = 600;
    int fps = 60;
    std::vector<Tap> taps;
};

// The wall clock of a run at a fixed rate: a fixed start that moves with the frames.
struct SteppedClock : LocalClock {
    // Nothing here reads the machine's clock. The tick that main registers moves this value on, so
    // two runs of the same length see the same times of day.
    double seconds = DateTime{2026, 1, 7, 12, 0, 0, 0}.ToSeconds();
    DateTime Now() override { return DateTime::FromSeconds(seconds); }
};

struct NoHaptics : Haptics {
    void LightImpact() override {}
};

// Accepts a number only when it fills the whole text. For "12x", stoll stops after 2 of 3
// characters and the lengths differ. When stoll throws, on empty text or an overflow, n is still
// -1, so the same test rejects it.
long long WholeNumber(const std::string& text, const std::string& what) {
    size_t used = 0;
    long long n = -1;
    try {
        n = std::stoll(text, &used);
    } catch (const std::exception&) {}
    if (used != text.size() || n < 0) throw std::invalid_argument(what + " takes a whole number, not " + text);
    return n;
}

// FRAME:X:Y,FRAME:X:Y... in increasing frames.
std::vector<Tap> ParseTaps(const std::string& text) {
    std::vector<Tap> taps;
    size_t at = 0;
    // Empty text gives no taps, and a comma at the very end is accepted, since at then passes the
    // end of the text. An empty entry between two commas is refused for lack of colons.
    while (at < text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        const std::string one = text.substr(at, end - at);
        const size_t c1 = one.find(':'), c2 = one.find(':', c1 == std::string::npos ? c1 : c1 + 1);
        if (c1 == std::string::npos || c2 == std::string::npos) throw std::invalid_argument("a tap is FRAME:X:Y");
        // In "900:390:900" the colons are at 3 and 7, so x is the 3 characters from 4, "390". A
        // third colon would stay in the last piece, where WholeNumber refuses it.
        Tap tap{WholeNumber(one.substr(0, c1), "a tap's frame"),
                static_cast<float>(WholeNumber(one.substr(c1 + 1, c2 - c1 - 1), "a tap's x")),
                static_cast<float>(WholeNumber(one.substr(c2 + 1), "a tap's y"))};
        // The loop in main looks only at the next tap and compares its frame for equality. A
        // repeated or earlier frame would never match again and would hold back every tap after
        // it.
        if (tap.frame < 1 || (!taps.empty() && tap.frame <= taps.back().frame))
            throw std::invalid_argument("taps go in increasing frames from 1");
        taps.push_back(tap);
        at = end + 1;
    }
    return taps;
}

Args Parse(int argc, char** argv) {
    Args a;
    a.options.assetsDir = BUSKER_ASSETS_DIR;
    a.options.headless = true;
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        // Each option takes exactly one value, so the arguments are read in pairs. When an option
        // is repeated, the last one wins.
        if (i + 1 >= argc) throw std::invalid_argument(key + " needs a value");
        const std::string value = argv[++i];
        if (key == "--seed") a.options.seed = static_cast<uint64_t>(WholeNumber(value, key));
        else if (key == "--frames") a.frames = WholeNumber(value, key);
        else if (key == "--every") a.every = WholeNumber(value, key);
        else if (key == "--fps") a.fps = static_cast<int>(WholeNumber(value, key));
        else if (key == "--taps") a.taps = ParseTaps(value);
        else if (key == "--screen") {
            const size_t x = value.find('x');
            if (x == std::string::npos) throw std::invalid_argument("--screen takes WIDTHxHEIGHT");
            a.options.screenWidth = static_cast<int>(WholeNumber(value.substr(0, x), key));
            a.options.screenHeight = static_cast<int>(WholeNumber(value.substr(x + 1), key));
        } else throw std::invalid_argument("unknown option " + key);
    }
    // Main takes the frame number modulo every and divides one second by fps, so neither may be
    // zero.
    if (a.every < 1 || a.fps < 1 || a.fps > 1000) throw std::invalid_argument("--every and --fps take at least 1");
    return a;
}
}  // namespace

int main(int argc, char** argv) {
    try {
        const Args args = Parse(argc, argv);
        // These four are declared before the host, and so destroyed after it, because its services
        // hold plain pointers to them.
        SteppedClock clock;
        NoHaptics haptics;
        LimitedAdvertisingId advertisingId;
        MemoryClipboard clipboard;
        const AppOptions& o = args.options;
        GameHost host(o, [&] {
            HostServices s;
            s.app.store = &s.Keep(std::make_unique<MemorySettingsStore>());
            s.app.http = &s.Keep(std::make_unique<OfflineHttpClient>());
            // The page's house ads: on their own time, seeded.
            s.ads = &s.Keep(std::make_unique<HouseAdService>(HouseAdService::LoadSettings(o.assetsDir), false, o.seed));
            s.app.haptics = &haptics;
            s.app.advertisingId = &advertisingId;
            s.app.clock = &clock;
            s.app.Add<Clipboard>(&clipboard);
            s.ticks.push_back([&clock](float realDt) { clock.seconds += realDt; });
            return s;
        });
        host.Start();
        RunDigest digest;
        const float dt = 1.f / static_cast<float>(args.fps);
        size_t nextTap = 0;
        for (long long frame = 1; frame <= args.frames; ++frame) {
            // The finger goes down and up before the step, so that frame's step already has the
            // whole tap. A tap on a frame beyond --frames is not played.
            if (nextTap < args.taps.size() && args.taps[nextTap].frame == frame) {
                const Tap& t = args.taps[nextTap++];
                host.input().TouchDown(0, {t.x, t.y});
                host.input().TouchUp(0, {t.x, t.y});
            }
            host.Step(dt);
            digest.Add(host.app().scene());
            // The last frame gets a checkpoint even off the interval: 1000 frames with every 600
            // print at 600 and at 1000. The digest is fed after each step, so a checkpoint
            // includes its own frame.
            if (frame % args.every == 0 || frame == args.frames)
                std::cout << digest.Checkpoint(host.app()).dump() << "\n";
        }
        // The scene is read before the host closes.
        std::cout << nlohmann::ordered_json{{"transforms", TransformsJson(host.app().scene())}}.dump() << "\n";
        host.Close();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "busker-replay: " << e.what() << "\n";
        return 1;
    }
}

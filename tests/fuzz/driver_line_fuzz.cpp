// The headless driver's lines from the fuzzer, run against one live game on an in-memory store. Every
// line is answered by nothing or by exactly one line of valid UTF-8 JSON, and nothing crashes; a case
// gets a budget of frames, so a long `run` cannot stall the fuzzer.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "Engine/Log.h"
#include "Targets/headless/Driver.h"
#include "Targets/native/NativeGame.h"

namespace {
constexpr int kFramesPerCase = 240;
constexpr int kLinesPerCase = 8;

struct Harness {
    Harness() {
        AppOptions o;
        o.assetsDir = BUSKER_ASSETS_DIR;
        o.dataDir = ":memory:";
        o.seed = 7;
        // Fuzzed `ad revenue` lines build real reports; none may leave the machine.
        GameSetup setup;
        setup.network = false;
        setup.sound = GameSetup::Sound::None;  // a case of long frames would spend its time mixing
        game = std::make_unique<NativeGame>(o, setup);
        Restart();
    }
    void Restart() {
        if (!game->running()) game->Start();
        driver = std::make_unique<Driver>(*game, out);
        driver->SetStopRequested([this] { return ++frames > kFramesPerCase; });
    }

    std::unique_ptr<NativeGame> game;
    std::unique_ptr<Driver> driver;
    std::ostringstream out;
    int frames = 0;
};

void Check(bool ok, const std::string& line, const std::string& answer, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "line %s\nanswer %s\n%s\n", nlohmann::json(line).dump(-1, ' ', true).c_str(),
                 nlohmann::json(answer).dump(-1, ' ', true).c_str(), what);
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetPrintLevel(LogLevel::Error);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness h;
    h.frames = 0;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    for (int n = 0; n < kLinesPerCase && std::getline(in, line); ++n) {
        h.out.str("");
        h.driver->Execute(line);
        const std::string answer = h.out.str();
        if (answer.empty()) continue;
        Check(answer.back() == '\n' && answer.find('\n') == answer.size() - 1, line, answer, "not one line");
        // The parser refuses text that is not UTF-8, so this checks both.
        Check(!nlohmann::json::parse(answer, nullptr, false).is_discarded(), line, answer, "not JSON");
        if (!h.game->running()) break;
    }
    if (!h.game->running() || h.driver->quitRequested()) h.Restart();
    return 0;
}

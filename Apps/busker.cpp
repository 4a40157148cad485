// busker: the game. `--headless` runs the scripted driver; otherwise the desktop window opens.
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "Engine/Log.h"
#include "Targets/headless/Driver.h"
#include "Targets/headless/FdLineReader.h"
#include "Targets/headless/QuitSignals.h"
#include "Targets/headless/HeadlessGame.h"
#ifdef BUSKER_HAS_DESKTOP
#include "Targets/desktop/DesktopGame.h"
#endif
#include "Host/Native/SqliteSettingsStore.h"

namespace {
int Usage(const std::string& problem) {
    std::cerr << "busker: " << problem << "\n"
              << "usage: busker [--headless] [--script FILE] [--data-dir DIR] [--seed N] [--screen WxH]\n"
              << "              [--culture NAME] [--config PATH] [--revenue-url URL] [--game-clock]\n"
              << "       window: [--fps 30|60] [--no-vsync] [--screenshot FILE.png --after SECONDS]\n";
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    AppOptions options;
    options.assetsDir = BUSKER_ASSETS_DIR;
    bool headless = false;
    bool gameClock = false;
    bool screenGiven = false;
    std::string script;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        std::optional<std::string> v;
        if (a == "--headless") {
            headless = true;
        } else if (a == "--game-clock") {
            gameClock = true;
        } else if (a == "--script" || a == "--data-dir" || a == "--seed" || a == "--screen" || a == "--culture" ||
                   a == "--config" || a == "--revenue-url") {
            if (!(v = value())) return Usage(a + " needs a value");
            if (a == "--script") script = *v;
            else if (a == "--data-dir") options.dataDir = *v;
            else if (a == "--culture") options.culture = *v;
            else if (a == "--config") options.configPath = *v;
            else if (a == "--revenue-url") options.revenueUrl = *v;
            else if (a == "--seed") {
                try {
                    options.seed = std::stoull(*v);
                } catch (...) {
                    return Usage("--seed takes a whole number");
                }
            } else if (a == "--screen") {
                int w = 0, h = 0;
                if (std::sscanf(v->c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0)
                    return Usage("--screen takes WIDTHxHEIGHT");
                options.screenWidth = w;
                options.screenHeight = h;
                screenGiven = true;
            }
        } else {
            rest.push_back(a);
        }
    }
    if (!Culture::Find(options.culture)) return Usage("unknown culture " + options.culture);
    if (options.dataDir.empty()) options.dataDir = DefaultDataDir();

    if (!headless) {
#ifdef BUSKER_HAS_DESKTOP
        // A window opens at a phone's shape that fits a desktop screen.
        if (!screenGiven) {
            options.screenWidth = 540;
            options.screenHeight = 960;
        }
        if (!script.empty()) rest.insert(rest.end(), {"--script", script});
        return RunDesktop(options, rest);
#else
        std::cerr << "busker: this build has no desktop window; run with --headless\n";
        return 2;
#endif
    }
    if (!rest.empty()) return Usage("unknown option " + rest.front());

    // Installed before the start, so a signal at any moment still ends with the quit save.
    QuitSignals signals;
    GameSetup setup;
    setup.gameClock = gameClock;
    HeadlessGame game(options, setup);
    try {
        game.Start();
    } catch (const std::exception& e) {
        std::cerr << "busker: cannot start: " << e.what() << "\n";
        return 1;
    }
    Driver driver(game, std::cout);
    driver.SetStopRequested(&QuitSignals::Raised);
    if (script.empty()) {
        FdLineReader in(STDIN_FILENO, signals.wakeFd());
        return driver.Run([&in](std::string& line) { return in.Next(line); });
    }
    std::ifstream in(script);
    if (!in) {
        std::cerr << "busker: cannot read " << script << "\n";
        return 2;
    }
    return driver.Run(in);
}

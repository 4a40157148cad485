// busker: the game. `--headless` runs the scripted driver; otherwise the desktop window opens.
// The same source is also busker-window, the window's own program: `busker` hands a window over to it,
// so that the headless game loads none of SDL2, GL, X11, Wayland and the sound servers.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "Engine/Version.h"
#include "Engine/Culture.h"
#include "Engine/Log.h"
#include "Engine/Strings.h"
#include "Host/CultureMatch.h"
#include "Host/Native/InstallPaths.h"
#include "Host/Native/SqliteSettingsStore.h"
#include "Targets/headless/Driver.h"
#include "Targets/headless/FdLineReader.h"
#include "Targets/native/NativeGame.h"
#include "Targets/headless/QuitSignals.h"
#ifdef BUSKER_WINDOW
#include "Targets/desktop/DesktopGame.h"
#endif

namespace {
// "WIDTHxHEIGHT" in pixels, both above zero.
bool ParseScreen(const std::string& text, int& width, int& height) {
    char end = 0;
    return std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &end) == 2 && width > 0 && height > 0;
}

std::string LanguageCodes() {
    std::string codes;
    for (const Strings::Language& l : Strings::Languages()) codes += (codes.empty() ? "" : ", ") + std::string(l.code);
    return codes;
}

// The desktop's languages, most wanted first, as the C library's locale variables give them.
std::vector<std::string> SystemLanguages() {
    std::vector<std::string> tags;
    if (const char* list = std::getenv("LANGUAGE")) {
        std::string all = list;
        for (size_t at = 0; at <= all.size();) {
            size_t end = all.find(':', at);
            if (end == std::string::npos) end = all.size();
            if (end > at) tags.push_back(all.substr(at, end - at));
            at = end + 1;
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) tags.push_back(value);
    return tags;
}

std::string CultureNames() {
    std::string names;
    for (const Culture& c : Culture::All()) names += (names.empty() ? "" : ", ") + c.name;
    return names;
}

#if defined(BUSKER_HAS_WINDOW) && !defined(BUSKER_WINDOW)
// Replaces this process by busker-window with the same arguments: the same process id, standard
// streams and signals, as if this program had opened the window itself. It is looked for beside this
// executable only, never on a path the environment could steer.
int HandOverToWindow(char** argv) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        std::cerr << "busker: cannot find where busker is: " << std::strerror(errno) << "\n";
        return 1;
    }
    std::string window(self, static_cast<size_t>(n));
    window = window.substr(0, window.rfind('/') + 1) + "busker-window";
    argv[0] = window.data();
    execv(window.c_str(), argv);
    std::cerr << "busker: cannot open the window: " << window << ": " << std::strerror(errno) << "\n";
    return 1;
}
#endif
}  // namespace

int main(int argc, char** argv) {
    AppOptions options;
    options.assetsDir = AssetsDir();
    options.dataDir = DefaultDataDir();
    bool headless = false;
    bool gameClock = false;
    std::string script;
    std::string screen;
    uint64_t seed = 0;
    int fps = 60;
    bool noVsync = false;
    std::string screenshot;
    float after = 0;

    CLI::App cli(
        "Busker: a street performer juggles while fans throw coins into the hat. Without --headless "
        "the game opens in a window.",
        "busker");
    cli.set_version_flag("--version", std::string("busker ") + BuskerVersion());
    cli.option_defaults()->always_capture_default();
    cli.get_formatter()->column_width(36);

    CLI::Option* headlessFlag =
        cli.add_flag("--headless", headless, "run the scripted driver on standard input (or --script), no window");
    cli.add_option("--script", script, "driver commands to run: the headless game's input, or the window's start")
        ->check(CLI::Validator(CLI::ExistingFile).description(""))
        ->type_name("FILE")
        ->default_str("none");
    cli.add_option("--data-dir", options.dataDir, "where the save is kept (:memory: keeps it in memory only)")
        ->type_name("DIR");
    CLI::Option* seedOption =
        cli.add_option("--seed", seed, "seed every random source, so a run repeats exactly")
            ->default_str("from the clock")
            ->type_name("N")
            ->check(
                [](const std::string& text) {
                    return text.find_first_not_of("0123456789") == std::string::npos && text.size() <= 19
                               ? std::string()
                               : "takes a whole number from 0 to 9999999999999999999";
                },
                "");
    cli.add_option("--screen", screen, "screen size in pixels")
        ->default_str("1080x1920; the window 540x960")
        ->type_name("WxH")
        ->check(
            [](const std::string& text) {
                int w = 0, h = 0;
                return ParseScreen(text, w, h) ? std::string() : "takes WIDTHxHEIGHT, such as 1080x1920";
            },
            "");
    cli.add_option("--culture", options.culture, "the culture of numbers and dates")
        ->type_name("NAME")
        ->check(
            [](const std::string& name) {
                return Culture::Find(name) ? std::string() : "unknown culture " + name + "; one of " + CultureNames();
            },
            "");
    std::string language;
    cli.add_option("--language", language, "the language of the texts, until the player picks one in the options")
        ->default_str("the desktop's; English headless")
        ->type_name("CODE")
        ->check(
            [](const std::string& code) {
                return Strings::FindLanguage(code) ? std::string()
                                                   : "unknown language " + code + "; one of " + LanguageCodes();
            },
            "");
    cli.add_option("--config", options.configPath, "another StaticData file")
        ->default_str("the shipped one")
        ->check(CLI::Validator(CLI::ExistingFile).description(""))
        ->type_name("PATH");
    cli.add_option("--progression", options.progressionPath, "another Progression file (tours and milestones)")
        ->default_str("the shipped one")
        ->check(CLI::Validator(CLI::ExistingFile).description(""))
        ->type_name("PATH");
    cli.add_option("--revenue-url", options.revenueUrl, "where ad revenue is reported")
        ->default_str("the game's own endpoint")
        ->type_name("URL");
    bool verbose = false;
    cli.add_flag("--verbose", verbose, "print every log line, the game's own diagnostics included");
    cli.add_flag("--game-clock", gameClock,
                 "headless: the wall clock starts at a fixed moment and moves with the frames only");

    CLI::Option_group* window = cli.add_option_group("Window");
    window->add_option("--fps", fps, "frame rate cap: 30 or 60")
        ->type_name("FPS")
        ->check(CLI::IsMember({30, 60}))
        ->excludes(headlessFlag);
    window->add_flag("--no-vsync", noVsync, "do not wait for the screen's refresh")->excludes(headlessFlag);
    CLI::Option* shot = window->add_option("--screenshot", screenshot, "write one frame to a PNG, no display needed")
                            ->default_str("none, open the window")
                            ->type_name("FILE.png")
                            ->excludes(headlessFlag);
    window->add_option("--after", after, "seconds of play before the screenshot")
        ->check(CLI::Range(0.0f, 86400.0f))
        ->type_name("SECONDS")
        ->needs(shot);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help is an answer; anything else is a wrong option or value, told with what is expected.
        return cli.exit(e) == 0 ? 0 : 2;
    }
    if (seedOption->count() > 0) options.seed = seed;
    Log::SetVerbose(verbose);
    // Scripts and tests read the same texts on every machine.
    options.language = !language.empty() ? language : headless ? "en" : MatchLanguage(SystemLanguages());
    const bool screenGiven = !screen.empty();
    if (screenGiven) ParseScreen(screen, options.screenWidth, options.screenHeight);

    if (!headless) {
#if defined(BUSKER_WINDOW)
        // A window opens at a phone's shape that fits a desktop screen.
        if (!screenGiven) {
            options.screenWidth = 540;
            options.screenHeight = 960;
        }
        DesktopArgs desktop;
        desktop.fps = fps;
        desktop.vsync = !noVsync;
        desktop.script = script;
        desktop.screenshot = screenshot;
        desktop.after = after;
        return RunDesktop(options, desktop);
#elif defined(BUSKER_HAS_WINDOW)
        return HandOverToWindow(argv);
#else
        std::cerr << "busker: this build has no desktop window; run with --headless\n";
        return 2;
#endif
    }

    // Installed before the start, so a signal at any moment still ends with the quit save.
    QuitSignals signals;
    GameSetup setup;
    setup.gameClock = gameClock;
    // On the game clock a run goes as fast as it can, as the balance simulator's: it has no sound, so
    // it replays the simulator's runs exactly.
    if (gameClock) setup.sound = GameSetup::Sound::None;
    NativeGame game(options, setup);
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

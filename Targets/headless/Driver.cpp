/*
 * Turns lines of text into actions on the game and answers in JSON on out_. Run fetches a line;
 * Execute splits it into words, finds its row in Commands(), checks the word count and calls that
 * row's handler. Handlers throw to refuse, so one catch in Execute prints the error line and the
 * loop can go on. Play advances through game_.Step in Frames and Tap, while clock, restart and
 * kill move the wall clock. When the loop ends without quit, Run closes a game that is still
 * running.
 */
#include "Targets/headless/Driver.h"

#include <cfloat>
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "Engine/Audio/Audio.h"
#include "Host/HouseAdService.h"
#include "Host/Native/SystemClock.h"
#include "Engine/Log.h"
#include "Engine/UI.h"
#include "Scripts/Data/SaveCode.h"
#include "Scripts/Managers/AdsController.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/UI/BaseWindow.h"
#include "Engine/Strings.h"
#include "Scripts/UI/InUseNotice.h"
#include "Host/GameState.h"

namespace {
using json = nlohmann::ordered_json;

struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Prints a limit for an error message. The classic locale keeps the decimal point whatever the
// global locale is; six digits show 86400 as it stands and 1e8 as 1e+08.
std::string Plain(double v) {
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << v;
    return s.str();
}

// A number in [lo, hi]; anything else (not a number, NaN, infinite, out of range) is an error that
// names the range, never a silent clamp or a wrapped-around value.
double Number(const std::vector<std::string>& words, size_t i, const char* what, double lo, double hi) {
    if (i >= words.size()) throw CommandError(std::string("missing ") + what);
    double v = 0;
    try {
        size_t used = 0;
        v = std::stod(words[i], &used);
        // stod stops at the first character it can't use: 12abc gives 12 with used at 2 of 5, and
        // is refused. The catch below drops the empty message and words this case and stod's own
        // exceptions alike.
        if (used != words[i].size()) throw CommandError("");
    } catch (...) { throw CommandError(std::string("bad ") + what + ": " + words[i]); }
    // Negated because stod accepts nan and comparisons with NaN are false: v < lo || v > hi would
    // let it through.
    if (!(v >= lo && v <= hi))
        throw CommandError(std::string(what) + " out of range (" + Plain(lo) + " to " + Plain(hi) + "): " + words[i]);
    return v;
}

constexpr float kFrame = 1.f / 60.f;
// Beyond these a command would run for days or its count would not fit: refused, not cut short.
constexpr double kMaxFrameSeconds = 86400;
// DoStep casts the count to int, and 1e8 fits in 32 bits.
constexpr double kMaxFrames = 1e8;
constexpr double kMaxRunSeconds = 1e6;

// Every line the driver prints is valid UTF-8: bytes that are not (from a command line, a stored
// text) show as U+FFFD rather than stopping the driver before its quit save.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }
}  // namespace

// A quote is special just at the start of a word: in a"b it is an ordinary character, while "two
// words" makes one word and "" an empty one, so handlers can be given empty words.
std::vector<std::string> Driver::Split(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        if (line[i] == '"') {
            // A JSON string: find its closing quote, honouring escapes.
            size_t j = i + 1;
            while (j < line.size() && line[j] != '"') j += line[j] == '\\' ? 2 : 1;
            // A backslash moves j by 2, so an escaped quote doesn't end the string. After a
            // backslash in last place j lies past the end, hence >=.
            if (j >= line.size()) throw CommandError("unterminated string");
            words.push_back(json::parse(line.substr(i, j - i + 1)).get<std::string>());
            i = j + 1;
        } else {
            size_t j = i;
            while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
            words.push_back(line.substr(i, j - i));
            i = j;
        }
    }
    return words;
}

void Driver::Frames(float seconds, int frames) {
    // The stop is asked before each frame, so a long step or run ends after the frame in hand
    // instead of finishing its count.
    for (int i = 0; i < frames && !Stopping(); ++i) game_.Step(seconds);
}

// The options' frame rate: at 30 a run takes half the frames, each twice as long, as the window and the
// page play it. Headless there is no clock to wait for, so that is all it changes.
float Driver::FramePeriod() const {
    // Read afresh at each call, so a changed rate counts from the next command. A rate of 0 or
    // less falls back to 1/60.
    const int rate = game_.app().screen().frameRate;
    return rate > 0 ? 1.f / static_cast<float>(rate) : kFrame;
}

void Driver::Run(double seconds) {
    const float period = FramePeriod();
    // Rounds up to whole frames: 0.02 s at 60 FPS is 1.2 periods, so 2 frames. Taking off 1e-4
    // keeps a quotient that rounding left just above a whole number from adding a frame; run 0
    // plays none.
    int frames = static_cast<int>(std::ceil(seconds / period - 1e-4));
    Frames(period, frames);
}

void Driver::Tap(float x, float y) {
    // Down and up at once, as a quick finger on a phone: the queue still gives a Began frame, then an
    // Ended one.
    game_.input().TouchDown(0, Vec2{x, y});
    game_.input().TouchUp(0, Vec2{x, y});
    game_.Step(FramePeriod());
    game_.Step(FramePeriod());
}

std::string Driver::State() {
    json s = GameStateJson(Storage::Instance()->SaveData, *MainManager::Instance());
    AddSceneCounts(s, game_.app().scene());
    s["storage"] = StoreHealthName(game_.store().Health());
    // What the player hears: the effects started since the previous state, and the music.
    if (Audio* audio = game_.audio()) {
        s["sounds"] = audio->TakeStarted();
        std::string music = audio->musicPlaying();
        s["music"] = music.empty() ? json(nullptr) : json(music);
    }
    return Dump(s);
}

namespace {
bool OnOff(const std::string& word) {
    if (word == "on") return true;
    if (word == "off") return false;
    throw CommandError("usage: toggle PATH on|off");
}
}  // namespace

GameObject& Driver::Node(const std::string& path) {
    GameObject* node = game_.app().scene().Find(path);
    if (!node) throw CommandError("no " + path + " in the scene");
    return *node;
}

// A press as the player gives it, without finding the point on the screen: refused when the
// control is missing, hidden or not clickable.
void Driver::Control(GameObject& node, const std::string& path, const std::string& cmd, bool on) {
    // cmd picks the component type, so a click on a node that has just a Toggle is refused. The
    // value of on matters for a switch alone; the click callers pass false.
    Selectable* control = cmd == "click" ? static_cast<Selectable*>(node.GetComponent<Button>())
                                         : static_cast<Selectable*>(node.GetComponent<Toggle>());
    if (!control) throw CommandError(path + (cmd == "click" ? " is not a button" : " is not a switch"));
    // Tested before interactable, so a control the player can't see doesn't get OnPointerRefused.
    if (!node.activeInHierarchy() || !control->enabled()) throw CommandError(path + " is hidden");
    if (!control->interactable) {
        control->OnPointerRefused();  // the player pressed; the game said no
        throw CommandError(path + " is not clickable");
    }
    if (auto* button = dynamic_cast<Button*>(control)) button->Press();
    else static_cast<Toggle*>(control)->SetIsOn(on);
}

std::string Driver::Get(const std::string& path) {
    GameObject& node = Node(path);
    // path and active are there for any node; the other keys depend on its components. A null
    // sprite means an Image with none set, while no sprite key means no Image.
    json j;
    j["path"] = path;
    j["active"] = node.activeInHierarchy();
    if (Text* text = node.GetComponent<Text>()) j["text"] = text->text;
    if (Selectable* control = node.GetComponent<Selectable>()) j["interactable"] = control->interactable;
    if (Image* image = node.GetComponent<Image>()) {
        j["sprite"] = image->sprite ? json(image->sprite->name) : json(nullptr);
        if (image->type == ImageType::Filled) j["fill"] = image->fillAmount;
    }
    if (Toggle* toggle = node.GetComponent<Toggle>()) j["value"] = toggle->isOn();
    else if (Slider* slider = node.GetComponent<Slider>()) j["value"] = slider->value();
    return Dump(j);
}

const std::vector<Driver::Command>& Driver::Commands() {
    // minArgs and maxArgs leave out the command's own name, so step with 0 and 2 takes one to
    // three words. Execute checks them before the call, which lets handlers read their required
    // words without testing the size.
    static const std::vector<Command> kCommands = {
        {"step", 0, 2, "step [SECONDS] [FRAMES]",
         "FRAMES frames (default 1) of SECONDS each (default a frame: 1/60, or 1/30 at 30 FPS)", &Driver::DoStep},
        {"run", 1, 1, "run SECONDS", "frames (1/60 s, or 1/30 at 30 FPS) until SECONDS of game time have passed",
         &Driver::DoRun},
        {"tap", 2, 2, "tap X Y", "a touch at (X, Y) screen pixels (origin bottom left) that ends a frame later",
         &Driver::DoTap},
        {"click", 1, 1, "click PATH", "press the button at PATH", &Driver::DoClick},
        {"toggle", 2, 2, "toggle PATH on|off", "set the switch at PATH", &Driver::DoToggle},
        {"get", 1, 1, "get PATH", "the node at PATH: active, text, interactable, sprite, value, fill", &Driver::DoGet},
        {"state", 0, 0, "state", "world, level, money, upgrades, bonuses, speeds, tours, fans, coins, open windows",
         &Driver::DoState},
        {"save", 0, 0, "save", "the text the store holds under \"gamedata\"", &Driver::DoSave},
        {"export", 0, 0, "export", "the save as a code: {\"code\": CODE}", &Driver::DoExport},
        {"import", 1, 1, "import CODE",
         "check a save code and play it at once, the replaced save kept aside; or an error saying why",
         &Driver::DoImport},
        {"store", 1, 3, "store keys | get KEY | set KEY TEXT | delete KEY",
         "the settings store; set and delete are on disk before the next command", &Driver::DoStore},
        {"dev", 2, 2, "dev OBJECT COMMAND", "a developer command by name (dev Storage Clear, dev MainWindow AddMoney)",
         &Driver::DoDev},
        {"ad", 1, 4, "ad ready|fail|reward|close|display-fail|show | ad revenue REVENUE NETWORK PRECISION",
         "decide what the house-ad service does next; show asks for a rewarded video", &Driver::DoAd},
        {"focus", 1, 1, "focus lost|gained", "the app loses or gains focus", &Driver::DoFocus},
        {"clock", 1, 1, "clock +SECONDS", "move the local wall clock forward", &Driver::DoClock},
        {"restart", 0, 1, "restart [SECONDS]",
         "close the app as a phone does, let SECONDS (default 0) pass, start again on the same data",
         &Driver::DoRestart},
        {"kill", 0, 1, "kill [SECONDS]", "stop at once (a crash), let SECONDS pass, start again on the same data",
         &Driver::DoKill},
        {"quit", 0, 0, "quit", "close the app as a phone does and end; the end of input does the same", &Driver::DoQuit,
         false},
        {"help", 0, 0, "help", "these commands", &Driver::DoHelp, false},
    };
    return kCommands;
}

bool Driver::Execute(const std::string& line) {
    try {
        Words w = Split(line);
        // An empty quoted first word is not a blank line: its [0] reads as the terminating zero,
        // and the word is refused below as unknown.
        if (w.empty() || w[0][0] == '#') return true;
        const Command* command = nullptr;
        // There is no break on a match: of two rows with the same name the later would win, so
        // names must stay unique.
        for (const Command& c : Commands())
            if (w[0] == c.name) command = &c;
        if (!command) throw CommandError("unknown command: " + w[0] + " (help lists them)");
        if (command->needsGame && !game_.running()) throw CommandError("the game is not running");
        const size_t args = w.size() - 1;
        if (args < command->minArgs || args > command->maxArgs)
            throw CommandError("wrong number of arguments for " + w[0] + "; usage: " + command->usage);
        (this->*command->run)(w);
        return true;
    } catch (const std::exception& e) {
        Refuse(e);
        return false;
    }
}

void Driver::Refuse(const std::exception& e) {
    json err;
    err["error"] = e.what();
    out_ << Dump(err) << "\n";
}

void Driver::DoStep(const Words& w) {
    double seconds = w.size() > 1 ? Number(w, 1, "seconds", 0, kMaxFrameSeconds) : FramePeriod();
    double frames = w.size() > 2 ? Number(w, 2, "frames", 0, kMaxFrames) : 1;
    // The cast below would cut 2.5 to 2. Note that step 0.5 4 plays four frames of half a second
    // each, two seconds in all.
    if (frames != std::floor(frames)) throw CommandError("frames must be a whole number: " + w[2]);
    Frames(static_cast<float>(seconds), static_cast<int>(frames));
}

void Driver::DoRun(const Words& w) { Run(Number(w, 1, "seconds", 0, kMaxRunSeconds)); }

void Driver::DoTap(const Words& w) {
    Tap(static_cast<float>(Number(w, 1, "x", -FLT_MAX, FLT_MAX)),
        static_cast<float>(Number(w, 2, "y", -FLT_MAX, FLT_MAX)));
}

void Driver::DoClick(const Words& w) { Control(Node(w[1]), w[1], "click", false); }

// For callers outside Execute: the same catch turns a refusal into an error line and false, so no
// std::exception from Control reaches them.
bool Driver::Click(GameObject& node, const std::string& path) {
    try {
        Control(node, path, "click", false);
        return true;
    } catch (const std::exception& e) {
        Refuse(e);
        return false;
    }
}

void Driver::DoToggle(const Words& w) {
    const bool on = OnOff(w[2]);  // a bad word is named before a missing node
    Control(Node(w[1]), w[1], "toggle", on);
}

void Driver::DoGet(const Words& w) { out_ << Get(w[1]) << "\n"; }

void Driver::DoState(const Words&) { out_ << State() << "\n"; }

void Driver::DoSave(const Words&) {
    // Reads what the store holds, null when there is no such key, whereas DoExport encodes the
    // SaveData in memory.
    std::optional<std::string> text = game_.store().GetString(Storage::kKey);
    json j;
    j["gamedata"] = text ? json(*text) : json(nullptr);
    out_ << Dump(j) << "\n";
}

void Driver::DoExport(const Words&) {
    json j;
    const Storage* storage = Storage::Instance();
    j["code"] = SaveCode::Encode(storage->SaveData, storage->Progress);
    out_ << Dump(j) << "\n";
}

void Driver::DoImport(const Words& w) {
    const MainManager* mm = MainManager::Instance();
    SaveCodeResult result = SaveCode::Decode(w[1], mm->StaticData, mm->Progression);
    // A code that doesn't decode is refused here, before Import or the reload is reached.
    if (!result.save) throw CommandError(result.error);
    // The driver confirms for the player. The scene reloads at the end of one frame and builds the
    // world in the next, so the rebuilt game is there when the answer comes.
    if (!Storage::Instance()->Import(*result.save, result.progress)) {
        // The driver answers in English whatever the player reads.
        const Strings english = Strings::Load(game_.app().options().assetsDir + "/Strings", "en");
        throw CommandError(english.Get(InUseNotice::KeyFor(game_.store())) + ": " + english.Get("save.playHere") +
                           " first, then import");
    }
    game_.app().ReloadActiveScene();
    Frames(FramePeriod(), 2);
    out_ << R"({"imported": true})"
         << "\n";
}

void Driver::DoStore(const Words& w) {
    SettingsStore& store = game_.store();
    const std::string& op = w[1];
    // Each branch tests the word count along with the name, since the table allows one to three
    // words for all the forms: store get without a key ends at the usage error.
    if (op == "keys" && w.size() == 2) {
        out_ << Dump(json(store.Keys())) << "\n";
    } else if (op == "get" && w.size() == 3) {
        std::optional<std::string> v = store.GetString(w[2]);
        out_ << Dump(v ? json(*v) : json(nullptr)) << "\n";
    } else if (op == "set" && w.size() == 4) {
        store.SetString(w[2], w[3]);
        store.Save();
        store.WaitUntilStored(std::chrono::seconds(5));
    } else if (op == "delete" && w.size() == 3) {
        store.DeleteKey(w[2]);
        store.Save();
        store.WaitUntilStored(std::chrono::seconds(5));
    } else {
        throw CommandError("usage: store keys | get KEY | set KEY TEXT | delete KEY");
    }
}

void Driver::DoDev(const Words& w) {
    std::vector<Component*> all;
    game_.app().scene().FindObjectsOfType<Component>(all, true);
    Component* target = nullptr;
    // The name must match TypeName exactly; when several components share it, the first in the
    // list gets the command.
    for (Component* c : all)
        if (c->TypeName() == w[1]) {
            target = c;
            break;
        }
    if (!target) throw CommandError("no " + w[1] + " in the scene");
    if (!target->CallByName(w[2])) throw CommandError(w[1] + " has no command " + w[2]);
}

void Driver::DoAd(const Words& w) {
    HouseAdService& ads = game_.ads();
    const std::string& op = w[1];
    if (op == "ready" && w.size() == 2) ads.ScriptLoadSucceeds();
    else if (op == "fail" && w.size() == 2) ads.ScriptLoadFails();
    else if (op == "reward" && w.size() == 2) ads.ScriptReward();
    else if (op == "close" && w.size() == 2) ads.ScriptClose();
    else if (op == "display-fail" && w.size() == 2) ads.ScriptDisplayFail();
    else if (op == "revenue" && w.size() == 5) {
        ads.ScriptRevenue(Number(w, 2, "revenue", 0, DBL_MAX), w[3], w[4]);
    } else if (op == "show" && w.size() == 2) {
        if (!AdsController::Instance) throw CommandError("no ad controller");
        // The reward callback just logs, so a script finds the grant in the log and not as an
        // answer on out_.
        AdsController::Instance->ShowRewardedAd([] { Log::Trace(LogLevel::Info, "reward granted"); });
    } else {
        throw CommandError(
            "usage: ad ready|fail|reward|close|display-fail|show | ad revenue REVENUE NETWORK PRECISION");
    }
}

void Driver::DoFocus(const Words& w) {
    if (w[1] == "lost") game_.focus().SetWindowFocus(false);
    else if (w[1] == "gained") game_.focus().SetWindowFocus(true);
    else throw CommandError("usage: focus lost|gained");
}

void Driver::DoClock(const Words& w) {
    if (w[1].empty() || w[1][0] != '+') throw CommandError("usage: clock +SECONDS");
    // Number reads from a word list, so the text after the + is wrapped as a list of one: +3600
    // gives 3600, a bare + is a bad number and +-5 falls below 0. The upper limit is the room the
    // clock has left.
    game_.LetTimePass(Number({w[1].substr(1)}, 0, "seconds", 0, game_.clockRoom()));
}

void Driver::DoRestart(const Words& w) {
    // Checked before the close, so a refused amount leaves the game running.
    double seconds = w.size() > 1 ? Number(w, 1, "seconds", 0, game_.clockRoom()) : 0;
    // The seconds pass between the close and the start, so the new run meets them as time away.
    game_.Close();
    game_.LetTimePass(seconds);
    game_.Start();
}

void Driver::DoKill(const Words& w) {
    // Checked first here too, so a refused amount doesn't kill the game.
    double seconds = w.size() > 1 ? Number(w, 1, "seconds", 0, game_.clockRoom()) : 0;
    game_.Kill();
    game_.LetTimePass(seconds);
    game_.Start();
}

void Driver::DoQuit(const Words&) {
    // quit may also run while the game is closed, hence the test. quit_ then ends Run's loop and
    // tells it not to close again.
    if (game_.running()) game_.Close();
    quit_ = true;
}

void Driver::DoHelp(const Words&) {
    json lines = json::array();
    for (const Command& c : Commands()) lines.push_back(std::string(c.usage) + ": " + c.help);
    json j;
    j["commands"] = lines;
    out_ << Dump(j) << "\n";
}

int Driver::Run(std::istream& in) {
    return Run([&in](std::string& line) { return static_cast<bool>(std::getline(in, line)); });
}

int Driver::Run(const std::function<bool(std::string&)>& next) {
    bool failed = false;
    std::string line;
    // quit_ and the stop are tested before next, which may block waiting for input, so no further
    // line is read after either.
    while (!quit_ && !Stopping() && next(line)) {
        if (!Execute(line)) failed = true;
        // Flushed after each command so that a program at the other end can wait for its answer
        // before sending more. A failed write also shows in out_ by now.
        out_.flush();
        // Nobody reads the answers any more: end as at the end of the input, with the quit save.
        if (!out_) {
            failed = true;
            break;
        }
    }
    // Reached after the end of input, a stop or a broken out_ as well as after quit, which has
    // already closed the game.
    if (!quit_ && game_.running()) game_.Close();
    return failed ? 1 : 0;
}

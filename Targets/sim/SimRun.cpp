/*
 * Lets a bot play the real game through a driver and records what happens as a RunResult. Play
 * loops over Tick until the hours are used up: Tick books income, lets Act do what a player would,
 * finds progress by comparing snapshots from before and after, and then lets frames pass. Three
 * clocks run side by side: clock_ includes time away, played_ does not, and boutPlayed_ starts
 * again at each restart. Each command also goes to the script, if there is one. Run then closes
 * the game and returns the figures, while PlayAndHandOver gives the live game away.
 */
#include "Targets/sim/SimRun.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "Engine/UI.h"
#include "Host/HouseAdService.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/UI/BaseWindow.h"
#include "Targets/sim/SimText.h"

namespace {
constexpr float kFrame = 1.f / 60.f;
// Printed so that it reads back as the same float: the driver steps exactly the game's frame.
const char* const kFrameText = "0.0166666675";
constexpr int kTickFrames = 15;             // the bot looks at the screen four times a second
constexpr float kTapX = 540, kTapY = 1000;  // the street, below the performer
const char* const kUpgradeButtons[3] = {"LevelObjects", "LevelSpeed", "LevelFans"};
const char* const kRewardWindows[3] = {"WelcomeBackWindow", "LevelUpWindow", "FlyRewardWindow"};
}  // namespace

// rng_ is seeded from s_, so s_ has to be declared before it; the parameter has been moved from by
// then. The unsigned product wraps on overflow, and seed 0 still starts the generator at 17. The
// bot's draws are separate from the seed that Options hands to the game.
SimRun::SimRun(SimSettings settings) : s_(std::move(settings)), rng_(s_.seed * 0x9E3779B97F4A7C15ull + 17) {}

SimRun::~SimRun() = default;

AppOptions SimRun::Options(const SimSettings& s) {
    AppOptions o;
    o.assetsDir = s.assetsDir;
    o.configPath = s.configPath;
    o.progressionPath = s.progressionPath;
    o.dataDir = s.dataDir;
    o.seed = s.seed;
    return o;
}

GameSetup SimRun::Setup() {
    GameSetup g;
    g.gameClock = true;
    g.sound = GameSetup::Sound::None;  // hours a second: nobody listens
    g.network = false;                 // a bot's video views are no revenue
    return g;
}

// A reference to the live save, not a copy: it changes as soon as an action does. What must be
// remembered across an action is copied by Take.
const SaveData& SimRun::Save() const { return Storage::Instance()->SaveData; }

// The script gets the line before it is carried out, so a command that fails is the last one in
// it. Clearing the answers first leaves just this command's reply, which Run relies on when it
// parses the state.
void SimRun::Do(const std::string& line) {
    if (s_.script) *s_.script << line << "\n";
    answers_.str("");
    if (!driver_->Execute(line)) Failed(line);
}

void SimRun::Failed(const std::string& line) const {
    throw std::runtime_error("the bot's command failed: " + line + " -> " + answers_.str());
}

// The three commands of nearly every line go to the driver as they are, without being written out and
// read back: the script still gets each line.
void SimRun::Frames(int frames) {
    // A count of zero or less does nothing and leaves no line in the script.
    if (frames <= 0) return;
    if (s_.script) *s_.script << "step " << kFrameText << " " << frames << "\n";
    driver_->Frames(kFrame, frames);
    // All three clocks move together, by the same float step the driver gets: 15 frames are a
    // quarter of a second. Time added to one alone would put stalls, samples and breaks out of
    // step.
    played_ += frames * static_cast<double>(kFrame);
    clock_ += frames * static_cast<double>(kFrame);
    boutPlayed_ += frames * static_cast<double>(kFrame);
}

// Leaves the clocks alone; Tick adds the two frames it reckons for each tap.
void SimRun::Tap() {
    if (s_.script) *s_.script << "tap " << kTapX << " " << kTapY << "\n";
    driver_->Tap(kTapX, kTapY);
}

void SimRun::Click(const std::string& path) {
    GameObject* node = Node(path).node.get();
    // Returns before the script is written to, because Do writes the line itself; otherwise it
    // would be there twice.
    if (!node) return Do("click " + path);  // the driver names what is missing
    if (s_.script) *s_.script << "click " << path << "\n";
    answers_.str("");
    if (!driver_->Click(*node, path)) Failed("click " + path);
}

// The bot looks at the same few controls four times a second: each is searched for once, and again only
// once it is gone.
SimRun::Watched& SimRun::Node(std::string_view path) {
    // Looking up by view builds no string; one is made when a path is seen for the first time.
    auto found = nodes_.find(path);
    if (found == nodes_.end()) found = nodes_.emplace(std::string(path), Watched{}).first;
    Watched& w = found->second;
    // Replacing the whole entry also drops the button and the window remembered from the old node.
    // A path that is not found stays empty and is searched for again at the next call.
    if (!w.node) w = Watched{game_->app().scene().Find(path), nullptr, nullptr};
    return w;
}

// A missing or hidden control just counts as not clickable, whereas Click throws when its command
// fails, so callers ask here first whenever a control may be absent. The button component is
// looked up once per node and then kept.
bool SimRun::Clickable(std::string_view path) {
    Watched& w = Node(path);
    GameObject* node = w.node.get();
    if (!node || !node->activeInHierarchy()) return false;
    if (!w.button) w.button = node->GetComponent<Button>();
    Button* button = w.button.get();
    return button && button->enabled() && button->interactable;
}

// A window's node can be in the scene while the window is closed, so finding it is not enough and
// the window itself is asked.
bool SimRun::WindowOpen(std::string_view name) {
    Watched& w = Node(name);
    GameObject* node = w.node.get();
    if (!node) return false;
    if (!w.window) w.window = node->GetComponent<BaseWindow>();
    BaseWindow* window = w.window.get();
    return window && window->isWindowActive();
}

// A chance of 0 or less or of 1 or more is settled without drawing a number; in between, a chance
// of 0.3 says yes to about three in ten.
bool SimRun::Decide() {
    if (s_.model.watchChance <= 0) return false;
    if (s_.model.watchChance >= 1) return true;
    return std::uniform_real_distribution<double>(0, 1)(rng_) < s_.model.watchChance;
}

// One frame passes so that the click can bring up the video. The reward is then asked for at once,
// so a video adds a single frame to the clocks, and if none came up nothing is asked.
void SimRun::Watch() {
    Frames(1);
    if (game_->ads().IsShowingVideo()) Do("ad reward");
}

RunResult SimRun::Run() {
    const auto wallStart = std::chrono::steady_clock::now();
    // The last sample, the diagnosis and the state all read the live game, so they come before it
    // is closed.
    Play(false);
    Sample();
    const std::string why = Diagnose();
    // The wait still running at the end is added even if it is short. The true marks it as open,
    // and its reason is what Diagnose finds missing instead of a step that was reached.
    result_.stalls.push_back({lastProgressClock_, clock_, played_ - lastProgressPlayed_, why, true});
    // Asked through the driver, so the script's last answer is the run's final state.
    Do("state");
    result_.finalState = nlohmann::ordered_json::parse(answers_.str());
    result_.playedSeconds = played_;
    if (game_->running()) game_->Close();
    // The driver was built on a reference to the game, so it goes first.
    driver_.reset();
    game_.reset();
    result_.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (s_.progress) s_.progress(1);
    return result_;
}

// Leaves the game as the loop left it, without a last sample or an open stall. The driver goes
// before the game is moved out, and game_ is empty afterwards.
std::unique_ptr<NativeGame> SimRun::PlayAndHandOver() {
    Play(true);
    driver_.reset();
    return std::move(game_);
}

// Clears the results and the remembered nodes, but neither the clocks nor the marks of the last
// progress, so a SimRun object serves for one run.
void SimRun::Play(bool watched) {
    result_ = {};
    result_.config = s_.configName;
    result_.model = s_.model.name;
    result_.policy = PolicyName(s_.policy);
    result_.seed = s_.seed;
    result_.hours = s_.hours;
    result_.label = s_.configName + "-" + s_.model.name + "-" + result_.policy + "-s" + std::to_string(s_.seed);

    nodes_.clear();
    AppOptions options = Options(s_);
    // A run's figures do not depend on what is only seen; the frames handed over are looked at.
    options.looks = watched;
    // The order is fixed: the driver needs the game, and Frames needs the driver.
    game_ = std::make_unique<NativeGame>(options, Setup());
    game_->Start();
    driver_ = std::make_unique<Driver>(*game_, answers_);
    Frames(1);  // the first frame builds the world
    // What the purse holds at the start becomes the base, so starting money does not count as
    // earned.
    moneySeen_ = Save().Worlds[0].Money;
    // Compare notes the first purchase on the last arrival, so there has to be one before the
    // first Tick.
    result_.arrivals.push_back({Save().CurrentWorld, clock_, played_});
    Sample();

    const double end = s_.hours * 3600;
    double nextProgress = 0;
    while (clock_ < end) {
        // A boutMinutes of 0 means play without breaks. With bouts of 5 minutes and 60 away, after
        // 300 seconds of play the game restarts 3600 seconds later: clock_ jumps by 3600 and
        // played_ stays.
        if (s_.model.boutMinutes > 0 && boutPlayed_ >= s_.model.boutMinutes * 60) {
            const double away = s_.model.awayMinutes * 60;
            // clock_ stays at the start of the break, so the last sample and the open stall end
            // there and not at the full hours.
            if (clock_ + away >= end) break;  // the run ends while the player is away
            Do("restart " + std::to_string(static_cast<long long>(away)));
            nodes_.clear();  // a new scene
            clock_ += away;
            boutPlayed_ = 0;
            // The purse is read again after the restart, so a change across the break does not
            // count as income of play.
            moneySeen_ = Save().Worlds[static_cast<size_t>(Save().CurrentWorld)].Money;
            Frames(1);
            continue;
        }
        Tick();
        // Samples are spaced by time played, so a break adds none. Sample itself sets when the
        // next one is due.
        if (played_ >= nextSample_) Sample();
        // Reports at most once per 60 seconds of the player's clock; the value is the share of the
        // run that is done.
        if (s_.progress && clock_ >= nextProgress) {
            s_.progress(std::min(1.0, clock_ / end));
            nextProgress = clock_ + 60;
        }
    }
}

void SimRun::Tick() {
    // Money that came in since the bot last looked, in the world it was in.
    const SaveData& save = Save();
    // Income is booked before acting, because a purchase would hide it. With 100 seen last time
    // and 130 now, 30 are earned; if the bot then spends 120, the base set after acting is 10.
    // Thus neither prices nor rewards taken by Act itself enter the income.
    if (save.CurrentWorld == moneyWorld_) {
        const double now = save.Worlds[static_cast<size_t>(moneyWorld_)].Money;
        if (now > moneySeen_) earned_ += now - moneySeen_;
    }
    // Act may let frames pass, for a video or a tour, so Compare stamps progress with the time
    // after the action.
    const Snapshot before = Take();
    Act();
    Compare(before, Take());
    NoteMilestones();
    moneyWorld_ = Save().CurrentWorld;
    moneySeen_ = Save().Worlds[static_cast<size_t>(moneyWorld_)].Money;

    int frames = kTickFrames;
    const PlayerModel& m = s_.model;
    // With burstEvery 20 and burstSeconds 5 the bot taps in the first 5 of every 20 seconds
    // played: at 43 seconds the remainder is 3, so it taps. A burstEvery of 0 means tapping all
    // the time.
    const bool tapping = m.tapsPerSecond > 0 &&
                         (m.burstEvery <= 0 || std::fmod(played_, static_cast<double>(m.burstEvery)) < m.burstSeconds);
    if (tapping) {
        // Fractions carry over to the next look: 6 taps a second make 1.5 per look, so one tap is
        // made now and two the next time.
        tapsDue_ += m.tapsPerSecond * kTickFrames * static_cast<double>(kFrame);
        // Each tap takes two of the 15 frames, so a look fits seven at most and one frame is
        // always left to step. Taps that do not fit stay due.
        while (tapsDue_ >= 1 && frames >= 2) {
            Tap();
            played_ += 2 * static_cast<double>(kFrame);
            clock_ += 2 * static_cast<double>(kFrame);
            boutPlayed_ += 2 * static_cast<double>(kFrame);
            tapsDue_ -= 1;
            frames -= 2;
        }
    } else {
        // A pause drops the remainder, so a burst does not start with taps left from the one
        // before.
        tapsDue_ = 0;
    }
    Frames(frames);
}

// Tries things in a fixed order and stops at the first that applies: a running video, an open
// window, the next world, a level, a tour, a purchase. What is passed over gets its turn at a
// later look.
bool SimRun::Act() {
    HouseAdService& ads = game_->ads();
    if (ads.IsShowingVideo()) {
        Do("ad reward");
        return true;
    }
    // The network always answers: whether a video is taken is the player's choice, not luck.
    if (ads.IsRewardedLoading()) Do("ad ready");
    if (HandleWindow()) return true;
    // The result is ignored on purpose of the order here: after an offer the same look can still
    // go on to a level or a purchase.
    HandleOffers();

    const SaveData& save = Save();
    const StaticData& config = MainManager::Instance()->StaticData;
    const int next = save.CurrentWorld + 1;
    // PlayerLevel counts from zero and WorldRequestLevel from one, hence the 1 taken off: a world
    // that asks for level 10 is open at a stored 9.
    if (next < SaveData::kWorldCount && next < static_cast<int>(config.WorldsStatic.size()) &&
        save.PlayerLevel >= config.WorldsStatic[static_cast<size_t>(next)].WorldRequestLevel - 1 &&
        Clickable("ChangeWorldButton")) {
        Click("ChangeWorldButton");
        const std::string entry = "WorldSelectionWindow/LocationButton" + std::to_string(next);
        // If the world cannot be picked after all, the window is closed again, so that it does not
        // stay over the street.
        if (Clickable(entry)) Click(entry);
        else Click("WorldSelectionWindow/CloseButton");
        return true;
    }
    if (Clickable("LevelUp")) {
        Click("LevelUp");
        return true;
    }
    if (TourDue()) {
        Tour();
        return true;
    }
    return Buy();
}

bool SimRun::TourDue() const {
    const MainManager& mm = *MainManager::Instance();
    const SaveData& save = Save();
    // At the fame's cap a tour gives no stars, but the game still offers it and it is all there is left
    // to play: the bot goes on.
    if (!s_.tours || save.CurrentWorld != SaveData::kWorldCount - 1 || !mm.CanTour()) return false;
    // The game may offer a tour earlier; the bot waits until all three upgrades of the last world
    // are at their caps.
    const UpgradeStaticData& caps =
        mm.StaticData.WorldsStatic.at(static_cast<size_t>(save.CurrentWorld)).UpgradesStatic;
    const UpgradesData& u = save.Worlds[static_cast<size_t>(save.CurrentWorld)].Upgrades;
    return u.LevelCountObjects >= caps.MaxLevelObjects && u.LevelSpeed >= caps.MaxLevelSpeed &&
           u.LevelFans >= caps.MaxLevelFans;
}

void SimRun::Tour() {
    const MainManager& mm = *MainManager::Instance();
    // The gain and the number of tours are read before the click, because the tour changes what
    // they are read from.
    const int gain = mm.TourGain();
    const int toursBefore = Storage::Instance()->Progress.Tours;
    Click("TourButton");
    Frames(60);  // the window's show animation
    if (!Clickable("TourWindow/ConfirmButton")) throw std::runtime_error("the tour window offers no tour");
    Click("TourWindow/ConfirmButton");
    // No frame passes between the click and this check, so the click itself must have raised the
    // count by exactly one; anything else ends the run with an error.
    if (Storage::Instance()->Progress.Tours != toursBefore + 1) throw std::runtime_error("the tour was not taken");
    result_.tours.push_back({clock_, played_, gain});
    char factor[32];
    // Read after the tour, so the text shows the coin factor the player now has.
    std::snprintf(factor, sizeof factor, "%.2f", mm.CoinFactor());
    const std::string what =
        "tour " + std::to_string(result_.tours.size()) + ": +" + std::to_string(gain) + " stars, every coin x" + factor;
    result_.milestones.push_back({clock_, played_, what});
    Progress(what);
}

// The game's own milestones are steps of progress too, though reaching one buys nothing.
void SimRun::NoteMilestones() {
    const ProgressData& p = Storage::Instance()->Progress;
    const MainManager& mm = *MainManager::Instance();
    // Goes on where the last call stopped, so each entry is recorded once; this relies on new ones
    // being added at the end of the list.
    for (; milestonesSeen_ < p.Milestones.size(); ++milestonesSeen_) {
        // An entry the progression does not know is listed under its stored name.
        const MilestoneStaticData* m = mm.Progression.Find(p.Milestones[milestonesSeen_]);
        result_.milestones.push_back({clock_, played_, "milestone: " + (m ? m->Text : p.Milestones[milestonesSeen_])});
        // The step is added directly and not through Progress, which would end the running stall.
        result_.steps.push_back({clock_, played_});
    }
}

// Deals with one window per look and returns true when it did, even if the offer was declined,
// since closing the window is the action. Decide is asked only when the claim button can be
// pressed.
bool SimRun::HandleWindow() {
    for (const char* name : kRewardWindows) {
        if (!WindowOpen(name)) continue;
        const std::string claim = std::string(name) + "/ClaimAdsButton";
        if (Clickable(claim) && Decide()) {
            Click(claim);
            Watch();
        } else {
            Click(std::string(name) + "/CloseButton");
        }
        return true;
    }
    if (WindowOpen("WorldSelectionWindow")) {
        Click("WorldSelectionWindow/CloseButton");
        return true;
    }
    return false;
}

bool SimRun::HandleOffers() {
    // One decision per x2 offer while it is on screen.
    if (Clickable("BonusButton")) {
        // Without this flag a refusal would be drawn anew four times a second: at a chance of 0.3,
        // twenty looks, five seconds, would end in a yes 99.9 percent of the time. It is cleared
        // once the button can no longer be clicked.
        if (!offerDecided_) {
            offerDecided_ = true;
            if (Decide()) {
                Click("BonusButton");
                Watch();
                return true;
            }
        }
    } else {
        offerDecided_ = false;
    }
    if (s_.model.takesFlyBonus && Clickable("FlyButton")) {
        Click("FlyButton");
        return true;
    }
    return false;
}

// Buys one upgrade at most. The cheapest policy chooses among what the purse can pay for; the
// other ranks everything below its cap and looks at the purse last.
bool SimRun::Buy() {
    const SaveData& save = Save();
    const MainManager& mm = *MainManager::Instance();
    const StaticData& config = mm.StaticData;
    const WorldStaticData& world = config.WorldsStatic.at(static_cast<size_t>(save.CurrentWorld));
    const UpgradesData& u = save.Worlds[static_cast<size_t>(save.CurrentWorld)].Upgrades;
    const int levels[3] = {u.LevelCountObjects, u.LevelSpeed, u.LevelFans};
    const int caps[3] = {world.UpgradesStatic.MaxLevelObjects, world.UpgradesStatic.MaxLevelSpeed,
                         world.UpgradesStatic.MaxLevelFans};
    const double prices[3] = {mm.BalanceLogic->GetCurrentPriceObject(), mm.BalanceLogic->GetCurrentPriceSpeed(),
                              mm.BalanceLogic->GetCurrentPriceFans()};
    const double money = save.Worlds[static_cast<size_t>(save.CurrentWorld)].Money;

    int choice = -1;
    if (s_.policy == BuyPolicy::Cheapest) {
        for (int k = 0; k < 3; ++k)
            if (levels[k] < caps[k] && prices[k] <= money && (choice < 0 || prices[k] < prices[choice])) choice = k;
    } else {
        // Income goes with the coin value (objects), the fans per row (fans) and the road's speed.
        const SpeedFactorInfo& road = config.RoadSpeedFactor;
        // The road's speed depends on the share of the cap reached: level 5 of 20 is 0.25. The
        // casts keep this from being a whole-number division, and a capped upgrade is skipped
        // before the call, so the cap is not zero there.
        auto speedAt = [&](int level) {
            return static_cast<double>(
                road.GetValueByShare(static_cast<float>(level) / static_cast<float>(caps[1]), false, 0));
        };
        double best = -1;
        for (int k = 0; k < 3; ++k) {
            if (levels[k] >= caps[k]) continue;
            // One more level on top of level + 1 equal parts: from level 4 it adds a fifth. At a
            // price of 100 that is worth 0.002, so a tenth more for 40, worth 0.0025, is
            // preferred.
            const double gain = k == 1 ? speedAt(levels[k] + 1) / speedAt(levels[k]) - 1 : 1.0 / (levels[k] + 1);
            const double value = gain / prices[k];
            if (value > best) {
                best = value;
                choice = k;
            }
        }
        // The best buy is not swapped for a cheaper one: if the purse is too small, the bot buys
        // nothing and saves.
        if (choice >= 0 && prices[choice] > money) choice = -1;
    }
    if (choice < 0 || !Clickable(kUpgradeButtons[choice])) return false;
    Click(kUpgradeButtons[choice]);
    return true;
}

// Copies the levels of all worlds and the prices of the current one. The prices are needed because
// a purchase may change them and Compare has to name what was paid.
SimRun::Snapshot SimRun::Take() const {
    const SaveData& save = Save();
    const MainManager& mm = *MainManager::Instance();
    Snapshot s;
    s.world = save.CurrentWorld;
    s.level = save.PlayerLevel;
    for (size_t w = 0; w < SaveData::kWorldCount; ++w) {
        const UpgradesData& u = save.Worlds[w].Upgrades;
        s.upgrades[w] = {u.LevelCountObjects, u.LevelSpeed, u.LevelFans};
    }
    s.prices = {mm.BalanceLogic->GetCurrentPriceObject(), mm.BalanceLogic->GetCurrentPriceSpeed(),
                mm.BalanceLogic->GetCurrentPriceFans()};
    return s;
}

// Upgrades are compared in the world the bot was in before acting, and with that world's caps,
// even if the action led elsewhere.
void SimRun::Compare(const Snapshot& before, const Snapshot& after) {
    const StaticData& config = MainManager::Instance()->StaticData;
    auto worldName = [&](int w) { return config.WorldsStatic.at(static_cast<size_t>(w)).WorldName; };
    const UpgradeStaticData& caps = config.WorldsStatic.at(static_cast<size_t>(before.world)).UpgradesStatic;
    const int capOf[3] = {caps.MaxLevelObjects, caps.MaxLevelSpeed, caps.MaxLevelFans};
    for (int k = 0; k < 3; ++k) {
        const int was = before.upgrades[static_cast<size_t>(before.world)][static_cast<size_t>(k)];
        const int now = after.upgrades[static_cast<size_t>(before.world)][static_cast<size_t>(k)];
        // A level that fell, for instance when a tour starts the worlds over, is no progress.
        if (now <= was) continue;
        const std::string what = UpgradeText(k, now, worldName(before.world), before.prices[static_cast<size_t>(k)]);
        Arrival& here = result_.arrivals.back();
        // A negative value means nothing was bought since this arrival; the wait is counted in
        // time played.
        if (here.firstPurchase < 0) here.firstPurchase = played_ - here.played;
        if (!anyPurchase_) {
            anyPurchase_ = true;
            result_.milestones.push_back({clock_, played_, "first purchase: " + what});
        }
        if (now >= capOf[k])
            result_.milestones.push_back(
                {clock_, played_, std::string(kUpgradeNames[k]) + " maxed in " + worldName(before.world)});
        Progress(what);
    }
    // A jump over several levels gives one entry, for the level reached. The 1 added turns the
    // stored level into the shown one.
    if (after.level > before.level) {
        result_.milestones.push_back({clock_, played_, "level " + std::to_string(after.level + 1)});
        Progress("level " + std::to_string(after.level + 1));
    }
    // Any change of world counts as an arrival, also one to an earlier world.
    if (after.world != before.world) {
        result_.arrivals.push_back({after.world, clock_, played_});
        result_.milestones.push_back(
            {clock_, played_, "world " + std::to_string(after.world + 1) + " " + worldName(after.world)});
        Progress("world " + std::to_string(after.world + 1) + " " + worldName(after.world));
    }
}

void SimRun::Progress(const std::string& what) {
    result_.steps.push_back({clock_, played_});
    // The wait is counted in time played, so a break does not lengthen it, while the stall's start
    // and end are on the player's clock.
    const double waited = played_ - lastProgressPlayed_;
    // Under a second is no stall, so several steps found by one Compare give one stall at most.
    // The marks below move in any case, so short waits do not add up into the next.
    if (waited >= 1) result_.stalls.push_back({lastProgressClock_, clock_, waited, what, false});
    lastProgressPlayed_ = played_;
    lastProgressClock_ = clock_;
}

void SimRun::Sample() {
    const SaveData& save = Save();
    RunSample r;
    r.time = clock_;
    r.played = played_;
    r.world = save.CurrentWorld;
    r.level = save.PlayerLevel + 1;
    r.experience = save.Experience;
    for (size_t w = 0; w < SaveData::kWorldCount; ++w) {
        r.money[w] = save.Worlds[w].Money;
        const UpgradesData& u = save.Worlds[w].Upgrades;
        r.upgrades[w] = {u.LevelCountObjects, u.LevelSpeed, u.LevelFans};
    }
    const double span = played_ - lastSamplePlayed_;
    // Income since the last sample: 500 earned in 120 seconds played are 250 a minute. Without any
    // time between two samples it is 0, not a division by zero.
    r.incomePerMinute = span > 0 ? earned_ / span * 60 : 0;
    r.tours = static_cast<int>(result_.tours.size());
    r.milestones = static_cast<int>(Storage::Instance()->Progress.Milestones.size());
    // Cleared after it is used, so each sample covers its own span.
    earned_ = 0;
    lastSamplePlayed_ = played_;
    nextSample_ = played_ + s_.sampleSeconds;
    result_.samples.push_back(r);
}

// Names what the player was waiting for when the run ended: the cheapest upgrade still below its
// cap, whatever the policy or the purse, and failing that the level or world that comes next.
std::string SimRun::Diagnose() const {
    const SaveData& save = Save();
    const MainManager& mm = *MainManager::Instance();
    const StaticData& config = mm.StaticData;
    const int w = save.CurrentWorld;
    const WorldStaticData& world = config.WorldsStatic.at(static_cast<size_t>(w));
    const UpgradesData& u = save.Worlds[static_cast<size_t>(w)].Upgrades;
    const int levels[3] = {u.LevelCountObjects, u.LevelSpeed, u.LevelFans};
    const int caps[3] = {world.UpgradesStatic.MaxLevelObjects, world.UpgradesStatic.MaxLevelSpeed,
                         world.UpgradesStatic.MaxLevelFans};
    const double prices[3] = {mm.BalanceLogic->GetCurrentPriceObject(), mm.BalanceLogic->GetCurrentPriceSpeed(),
                              mm.BalanceLogic->GetCurrentPriceFans()};
    int cheapest = -1;
    for (int k = 0; k < 3; ++k)
        if (levels[k] < caps[k] && (cheapest < 0 || prices[k] < prices[cheapest])) cheapest = k;
    if (cheapest >= 0) return UpgradeText(cheapest, levels[cheapest] + 1, world.WorldName, prices[cheapest]);

    // Every upgrade here is bought: only a level or the next world can move the player on.
    const int shown = save.PlayerLevel + 1;
    const int coinExpEnds = config.WorldsStatic.at(SaveData::kWorldCount - 1).WorldRequestLevel - 1;  // as shown
    const bool passive = w > 0;
    // If the last world asks for level 30, coinExpEnds is 29: in the first world a player shown at
    // 29 no longer gains levels from coins, while in any later world levels go on.
    const bool levelsGrow = shown < coinExpEnds || passive;
    const std::string maxed = "every upgrade of " + world.WorldName + " is maxed";
    const int next = w + 1;
    // While a world is left, its level is the goal; after that it is simply the next level.
    if (next < SaveData::kWorldCount && next < static_cast<int>(config.WorldsStatic.size())) {
        const WorldStaticData& nw = config.WorldsStatic[static_cast<size_t>(next)];
        if (levelsGrow)
            return "level " + std::to_string(nw.WorldRequestLevel) + " for " + nw.WorldName + " (" + maxed + ")";
        return "nothing: " + maxed + ", experience from coins stops at level " + std::to_string(coinExpEnds) + " and " +
               nw.WorldName + " opens at level " + std::to_string(nw.WorldRequestLevel);
    }
    if (levelsGrow) return "level " + std::to_string(shown + 1) + " (" + maxed + ")";
    return "nothing: " + maxed + " and experience from coins stops at level " + std::to_string(coinExpEnds);
}

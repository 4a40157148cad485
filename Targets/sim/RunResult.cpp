/*
 * Turns a run's result into JSON and back, so that one process can write it and another read it.
 * ToJson and FromJson mirror each other: samples, steps, arrivals and tours are rows of bare
 * values known only by position, while milestones and stalls are objects with named fields. A
 * change to one side needs the same change to the other.
 */
#include "Targets/sim/RunResult.h"

#include <algorithm>

using json = nlohmann::ordered_json;

// Sorts a copy, so stalls itself stays in the order of time; stalls of equal length keep that
// order among themselves.
std::vector<Stall> RunResult::RankedStalls() const {
    std::vector<Stall> ranked = stalls;
    std::stable_sort(ranked.begin(), ranked.end(), [](const Stall& a, const Stall& b) { return a.played > b.played; });
    return ranked;
}

json RunResult::ToJson() const {
    json j;
    j["label"] = label;
    j["config"] = config;
    j["model"] = model;
    j["policy"] = policy;
    j["seed"] = seed;
    j["hours"] = hours;
    j["playedSeconds"] = playedSeconds;
    j["wallSeconds"] = wallSeconds;
    json s = json::array();
    // The order is the format: FromJson reads these ten values back as s[0] to s[9], so a field
    // put in the middle would shift those after it.
    for (const RunSample& r : samples)
        s.push_back({r.time, r.played, r.world, r.level, r.experience, r.money, r.upgrades, r.incomePerMinute,
                     r.milestones, r.tours});
    j["samples"] = s;
    json m = json::array();
    // A list of pairs that each begin with a string becomes a JSON object; bare values, as in the
    // samples, become an array.
    for (const Milestone& r : milestones) m.push_back({{"time", r.time}, {"played", r.played}, {"text", r.text}});
    j["milestones"] = m;
    json st = json::array();
    for (const Stall& r : stalls)
        st.push_back(
            {{"start", r.start}, {"end", r.end}, {"played", r.played}, {"waitingFor", r.waitingFor}, {"open", r.open}});
    j["stalls"] = st;
    json sp = json::array();
    for (const Step& r : steps) sp.push_back({r.time, r.played});
    j["steps"] = sp;
    json a = json::array();
    for (const Arrival& r : arrivals) a.push_back({r.world, r.time, r.played, r.firstPurchase});
    j["arrivals"] = a;
    json t = json::array();
    for (const TourTaken& r : tours) t.push_back({r.time, r.played, r.stars});
    j["tours"] = t;
    j["final"] = finalState;
    return j;
}

RunResult RunResult::FromJson(const json& j) {
    RunResult r;
    // at() throws when a key is absent, so a result lacking a field is refused rather than filled
    // with defaults.
    r.label = j.at("label");
    r.config = j.at("config");
    r.model = j.at("model");
    r.policy = j.at("policy");
    r.seed = j.at("seed");
    r.hours = j.at("hours");
    r.playedSeconds = j.at("playedSeconds");
    r.wallSeconds = j.at("wallSeconds");
    for (const json& s : j.at("samples")) {
        RunSample x;
        x.time = s[0];
        x.played = s[1];
        x.world = s[2];
        x.level = s[3];
        x.experience = s[4];
        x.money = s[5].get<decltype(x.money)>();
        x.upgrades = s[6].get<decltype(x.upgrades)>();
        x.incomePerMinute = s[7];
        x.milestones = s[8];
        x.tours = s[9];
        r.samples.push_back(x);
    }
    for (const json& m : j.at("milestones")) r.milestones.push_back({m.at("time"), m.at("played"), m.at("text")});
    for (const json& s : j.at("stalls"))
        r.stalls.push_back({s.at("start"), s.at("end"), s.at("played"), s.at("waitingFor"), s.at("open")});
    for (const json& s : j.at("steps")) r.steps.push_back({s[0], s[1]});
    for (const json& a : j.at("arrivals")) r.arrivals.push_back({a[0], a[1], a[2], a[3]});
    for (const json& t : j.at("tours")) r.tours.push_back({t[0], t[1], t[2]});
    r.finalState = j.at("final");
    return r;
}

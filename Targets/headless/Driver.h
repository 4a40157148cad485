#pragma once
// The scripted driver: one command a line in, one JSON object a line out for the commands that answer.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "Targets/native/NativeGame.h"

class Driver {
public:
    Driver(NativeGame& game, std::ostream& out) : game_(game), out_(out) {}

    // Runs one line; false when the command failed (an error line was printed).
    bool Execute(const std::string& line);
    // Runs every line of `in` until its end or `quit`; the exit status: 1 if any command failed or an
    // answer could not be written.
    int Run(std::istream& in);
    // The same over lines that `next` gives until it returns false.
    int Run(const std::function<bool(std::string&)>& next);
    bool quitRequested() const { return quit_; }
    // Asked between commands and between frames: once true, the run saves and ends as at the end of
    // its input (a quit signal).
    void SetStopRequested(std::function<bool()> stop) { stop_ = std::move(stop); }

    // Splits a line into words; a word in double quotes is a JSON string and may hold spaces.
    static std::vector<std::string> Split(const std::string& line);

    using Words = std::vector<std::string>;
    // One command of the driver: a new one is one more row of Commands().
    struct Command {
        const char* name;
        size_t minArgs, maxArgs;  // words after the name
        const char* usage;
        const char* help;
        void (Driver::*run)(const Words& words);
        bool needsGame = true;  // false: runs also while the game is closed
    };
    static const std::vector<Command>& Commands();

    // What `step`, `tap` and `click` do, for a caller that already knows its arguments are good (the
    // balance simulator, which has found the button at `path` itself). Click answers as Execute does.
    void Frames(float seconds, int frames);
    void Tap(float x, float y);
    bool Click(GameObject& node, const std::string& path);

private:
    void DoStep(const Words& w);
    void DoRun(const Words& w);
    void DoTap(const Words& w);
    void DoClick(const Words& w);
    void DoToggle(const Words& w);
    void DoGet(const Words& w);
    void DoState(const Words& w);
    void DoSave(const Words& w);
    void DoExport(const Words& w);
    void DoImport(const Words& w);
    void DoStore(const Words& w);
    void DoDev(const Words& w);
    void DoAd(const Words& w);
    void DoFocus(const Words& w);
    void DoClock(const Words& w);
    void DoRestart(const Words& w);
    void DoKill(const Words& w);
    void DoQuit(const Words& w);
    void DoHelp(const Words& w);

    float FramePeriod() const;
    void Run(double seconds);
    std::string State();
    GameObject& Node(const std::string& path);
    void Control(GameObject& node, const std::string& path, const std::string& cmd, bool on);
    // Prints the error line of a command that failed.
    void Refuse(const std::exception& e);
    std::string Get(const std::string& path);

    NativeGame& game_;
    std::ostream& out_;
    bool quit_ = false;
    std::function<bool()> stop_;
    bool Stopping() const { return stop_ && stop_(); }
};

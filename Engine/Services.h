#pragma once
// The platform services the game reaches through interfaces. Each target wires its own
// implementations; tests may use the memory ones.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Culture.h"

// Whether the store can keep what the game hands it. Logs name the state only, never a value.
enum class StoreHealth {
    Ok,
    Unread,        // what is stored could not be read at start: nothing is written over it
    ReadOnly,      // the storage takes no writes
    InUse,         // another game holds the same data: this one waits for its turn to write
    WriteFailing,  // writes fail for now; what was not written is kept and tried again
};

inline const char* StoreHealthName(StoreHealth health) {
    switch (health) {
        case StoreHealth::Ok: return "ok";
        case StoreHealth::Unread: return "not read";
        case StoreHealth::ReadOnly: return "read-only";
        case StoreHealth::InUse: return "in use by another game";
        case StoreHealth::WriteFailing: return "writes failing";
    }
    return "unknown";
}

// What changed about this game's right to write, as PollWriter reports it.
enum class WriterEvent {
    None,
    LetGoAsked,  // another game asked to play: save, then LetGo()
    TookOver,    // this game may write again; what the store holds now is newer than the game's memory
};

// A persistent key-value store of texts. Only one game writes the same data at a time (a data
// directory, a browser's storage); the others wait, with Health() InUse, and take over when the
// writing game lets go, quits or crashes.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Anything but Ok puts a notice on screen. The game plays on from memory, except while InUse.
    virtual StoreHealth Health() { return StoreHealth::Ok; }
    // Checks the right to write now, not as it was at the last write: a purchase asks before it pays.
    virtual bool MayWrite() { return Health() != StoreHealth::InUse; }
    // Asked a few times a second by the storage.
    virtual WriterEvent PollWriter() { return WriterEvent::None; }
    // After LetGoAsked and the game's last save: waits until it is stored, then stops writing.
    virtual void LetGo() {}
    // "Play here": asks the writing game to let go; PollWriter says TookOver once it has.
    virtual void AskToWrite() {}
    // The other games are tabs of one browser (else windows or processes of this machine).
    virtual bool InBrowser() const { return false; }
    virtual bool HasKey(const std::string& key) = 0;
    virtual std::optional<std::string> GetString(const std::string& key) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual std::vector<std::string> Keys() = 0;
    // Hands pending changes to persistent storage. Never makes the caller wait on the disk.
    virtual void Save() = 0;
    // Waits at most `timeout` until everything handed over is on disk; true when it is.
    virtual bool WaitUntilStored(std::chrono::milliseconds timeout) = 0;
};

// One GET; the continuation runs on the main thread in a later frame, only on success.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual void Get(const std::string& url, std::function<void(const std::string& body)> onSuccess) = 0;
    // Runs the continuations of finished requests; the frame loop calls it on the main thread.
    virtual void Poll() = 0;
};

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void LightImpact() = 0;
};

// The device's advertising identifier, or nullopt when the platform cannot give one.
class AdvertisingId {
public:
    virtual ~AdvertisingId() = default;
    virtual std::optional<std::string> GetId() = 0;
};

// The system clipboard, for texts. Either answer may need the player's leave (a browser asks), so it
// comes through a callback on the main thread, at once or in a later frame.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // `done` learns whether the text is on the clipboard.
    virtual void SetText(const std::string& text, std::function<void(bool copied)> done) = 0;
    // `done` gets the clipboard's text, or nullopt when there is none or it may not be read.
    virtual void GetText(std::function<void(std::optional<std::string> text)> done) = 0;
};

// The local wall clock.
class LocalClock {
public:
    virtual ~LocalClock() = default;
    virtual DateTime Now() = 0;
};

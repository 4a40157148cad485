#pragma once
// Base of the game's two managers. Its state is static and exists once per manager type.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "Engine/App.h"
#include "Engine/Log.h"
#include "Engine/Scene.h"

// Every manager type registers how to forget its statics, so a restarted app starts as a new process.
class ManagerStatics {
public:
    static void ResetAll() {
        for (auto reset : Resets()) reset();
    }
    static void Register(void (*reset)()) { Resets().push_back(reset); }

private:
    static std::vector<void (*)()>& Resets() {
        static std::vector<void (*)()> resets;
        return resets;
    }
};

template <class T>
class Singleton : public Component {
public:
    static inline bool m_ShuttingDown = false;
    static inline std::recursive_mutex m_Lock;
    static inline Ref<T> m_Instance;
    static inline std::vector<Ref<Component>> _allMangers;

    static T* Instance() {
        if (m_ShuttingDown) {
            Log::Trace(LogLevel::Warning,
                       "[Singleton] Instance '" + TypeNameOfT() + "' already destroyed. Returning null.");
            return nullptr;
        }
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (!m_Instance) {
            App* app = App::Current();
            m_Instance = app->scene().template FindObjectOfType<T>();
            if (!m_Instance) {
                GameObject* holder = app->scene().CreateObject(TypeNameOfT() + " (Singleton)");
                holder->DontDestroyOnLoad();
                m_Instance = holder->AddComponent<T>();
            }
            _allMangers.push_back(Ref<Component>(m_Instance.get()));
        }
        return m_Instance.get();
    }

    // For a caller that asks every frame: the manager `held` has, or the lookup again once that one
    // is gone, so the lookup's lock is taken once rather than every frame.
    static T* Instance(Ref<T>& held) {
        if (T* manager = held.get()) return manager;
        held = Instance();
        return held.get();
    }

    static void DestroyAllManagers() {
        for (Ref<Component>& manager : _allMangers)
            if (Component* c = manager.get()) c->scene().Destroy(c);
        _allMangers.clear();
    }

    virtual void Init() {}
    virtual void AfterInit() {}

    // The engine's creation, first-frame and quit callbacks drive the hooks.
    void Awake() final { Init(); }
    void Start() final { AfterInit(); }
    void OnApplicationQuit() override { m_ShuttingDown = true; }

protected:
    Singleton() { RegisterReset(); }
    Singleton(const Singleton& other) : Component(other) {}

private:
    static std::string TypeNameOfT() {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                                    std::free);
        std::string full = status == 0 && name ? name.get() : typeid(T).name();
        size_t colon = full.rfind("::");
        return colon == std::string::npos ? full : full.substr(colon + 2);
    }
    static void RegisterReset() {
        static bool registered = [] {
            ManagerStatics::Register([] {
                m_ShuttingDown = false;
                m_Instance = nullptr;
                _allMangers.clear();
            });
            return true;
        }();
        (void)registered;
    }
};

#pragma once
// Scene graph: objects with a node (name, parent, ordered children, local placement, active flag) and
// components. The scene owns the objects; destroying one is immediate for everybody holding a Ref, and
// its memory goes at the end of the frame, so a component may destroy its own object safely.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "Engine/Math.h"
#include "Engine/Object.h"

class App;
class Scene;
class GameObject;

enum class Space { Self, World };

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    GameObject& gameObject() const { return *owner_; }
    inline App& app() const;
    inline Scene& scene() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    inline bool isActiveAndEnabled() const;

    // Lifecycle, called by the engine. Awake runs when the object is first active (for a loaded scene,
    // every Awake before any Start); Start once before the first Update.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnApplicationFocus(bool hasFocus) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}

    // Methods reachable by name: delayed calls, animation events and developer commands.
    virtual bool CallByName(std::string_view method) { return false; }
    // The class name, without namespaces.
    std::string TypeName() const;

    // A timed routine bound to this component: `step` runs at once and returns how many seconds of game
    // time to wait before it runs again; a negative value ends it. It also ends with the component or
    // when the object is switched off.
    void StartRoutine(std::function<float()> step);
    void StopAllRoutines();
    // A component with nothing to do for a while leaves the frame's update walk until it is woken; its
    // other callbacks, routines and delayed calls go on as before.
    void RestUpdates(bool resting);
    bool restingUpdates() const { return resting_; }
    // Calls the method `CallByName(method)` once after `delay` seconds of game time.
    void Invoke(std::string method, float delay);
    void CancelInvoke();

private:
    friend class GameObject;
    friend class Scene;
    template <class T>
    friend T* ComponentCast(Component* c);
    // What the class it was made as overrides, known when it is added: the walk calls its Update without a
    // look in the virtual table, and a switch on or off skips the hooks nobody wrote.
    struct Hooks {
        void (*update)(Component&) = nullptr;  // none when Update is not overridden
        bool onEnable = true;
        bool onDisable = true;
    };
    GameObject* owner_ = nullptr;
    const std::type_info* type_ = &typeid(Component);  // the class it was made as
    unsigned long long serial_ = 0;                    // creation order in its scene
    Hooks hooks_;
    bool updating_ = false;       // started, active and enabled: its Update runs each frame
    bool listed_ = false;         // in the scene's update list (a stale entry waits for the list's next tidy)
    bool queuedToStart_ = false;  // in the scene's start queue
    bool enabled_ = true;
    bool resting_ = false;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool destroyed_ = false;
};

class GameObject final : public Object {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Scene& scene() const { return *scene_; }
    App& app() const;

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    // Keeps the world placement unless told otherwise.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    const std::vector<GameObject*>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    // When the children fill their room, makes room for `more` at once, so a node that pooled
    // instances come and go under stops growing in steps in the middle of play.
    void MakeRoomForChildren(size_t more) {
        if (children_.size() == children_.capacity()) children_.reserve(children_.size() + more);
    }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    // A direct child by name, or a path of names joined by "/".
    GameObject* Find(std::string_view path) const;

    // Activity.
    bool activeSelf() const { return activeSelf_; }
    // Kept up to date by every change of activity, parent or destruction, so the per-frame checks
    // over thousands of pooled objects do not walk their parents.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    void DontDestroyOnLoad() { keepOnLoad_ = true; }
    bool keptOnLoad() const { return keepOnLoad_; }

    // Placement. Local values are written through setters, so that the world values derived from the
    // parents can be kept until something up the chain moves.
    const Vec3& localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 local) {
        NoteLayoutMove(localPosition_, local);
        localPosition_ = local;
        localChanged_ = true;
    }
    const Quat& localRotation() const { return localRotation_; }
    void SetLocalRotation(Quat local) {
        localRotation_ = local;
        localChanged_ = true;
    }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalScale(Vec3 local) {
        NoteLayoutMove(localScale_, local);
        localScale_ = local;
        localChanged_ = true;
    }

    Vec3 position() const;
    void SetPosition(Vec3 world);
    Quat rotation() const;
    void SetRotation(Quat world);
    Vec3 lossyScale() const;
    Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }
    void Translate(Vec3 v, Space space = Space::Self);
    Vec3 TransformPoint(Vec3 local) const;
    // Where this node stands when its world placement is a translation alone (no rotation, a scale of
    // one): then a child's world position is this plus its local position, exactly as TransformPoint
    // gives it. Nothing otherwise.
    std::optional<Vec3> worldTranslation() const {
        RefreshWorld();
        if (translationOnly_) return worldPosition_;
        return std::nullopt;
    }
    Vec3 InverseTransformPoint(Vec3 world) const;

    // Components.
    template <class T, class... A>
    T* AddComponent(A&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // For the interface's layout (Engine/UiLayout.cpp), which places again only what was marked: this
    // node's placement changed, so its rectangle and those below it are out of date.
    void MarkLayoutDirty();
    // What this node holds changed (its activity, parent, components or raycast targets), so the
    // layout's next pass visits it. Activity, parents and components call it themselves.
    void MarkLayoutChanged();

private:
    friend class Scene;
    friend class ObjectPool;
    friend struct UiLayoutAccess;
    using Cloner = std::unique_ptr<Component> (*)(const Component&);
    GameObject(Scene& scene, std::string name);
    Component* Attach(std::unique_ptr<Component> component, Cloner cloner, Component::Hooks hooks);
    void RefreshActiveInHierarchy();
    // Brings the world placement up to date, and the parents' first.
    void RefreshWorld() const {
        if (parent_) {
            parent_->RefreshWorld();
            if (parentVersion_ != parent_->worldVersion_) localChanged_ = true;
        }
        if (localChanged_) RecomputeWorld();
    }
    void RecomputeWorld() const;
    // TransformPoint and InverseTransformPoint once this node is up to date.
    Vec3 FromFreshLocal(Vec3 local) const;
    Vec3 ToFreshLocal(Vec3 world) const;

    // Only a move of a node the layout placed marks it, so a fan's move costs a test. The layout reads
    // position and scale in the plane only; an animation that writes the same values changes nothing.
    void NoteLayoutMove(Vec3 from, Vec3 to) {
        if (layout_.placed && (from.x != to.x || from.y != to.y)) MarkLayoutDirty();
    }
    void MarkLayoutAbove();

    Scene* scene_;
    std::string name_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_{1, 1, 1};
    // The world placement, worked out from the parent's when first asked for after a move: a move
    // only marks the node itself, and its children see it by the parent's version. Where the chain
    // composes into one position, rotation and scale (no shear, no flattened axis above), points are
    // carried over in one step; elsewhere they still go through every parent.
    mutable Vec3 worldPosition_;
    mutable Quat worldRotation_;
    mutable Vec3 worldScale_{1, 1, 1};
    mutable unsigned long long worldVersion_ = 0;   // counts the recomputations
    mutable unsigned long long parentVersion_ = 0;  // the parent's version this one was worked out from
    mutable bool localChanged_ = true;              // the local placement or the parent changed since
    mutable bool composed_ = false;
    mutable bool translationOnly_ = false;  // composed, with no world rotation and a scale of one
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<Cloner> cloners_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;  // active itself, alive, and so is every parent
    bool keepOnLoad_ = false;
    bool destroyed_ = false;
    // Its place in the list of the pool that handed it out, for that pool to find it at once; the pool
    // checks it before it trusts it.
    size_t poolSlot_ = static_cast<size_t>(-1);
    struct LayoutMarks {
        bool placed = false;      // a layout placed it
        bool dirty = false;       // its rectangle and those below it are out of date
        bool changed = false;     // a pass must visit it: what takes pointers below it may have changed
        bool dirtyBelow = false;  // a pass must go down: a node below it is changed, or dirty with targets
        bool targets = false;     // it or a node below it held a raycast target at the last full pass
    };
    LayoutMarks layout_;
};

class Scene {
public:
    // A template store holds designer templates: nothing in it wakes up or runs.
    Scene(App& app, bool templateStore = false);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    App& app() const { return *app_; }
    bool isTemplateStore() const { return templateStore_; }

    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // An independent deep copy, placed under `parent` with the original's local placement. References
    // into the original's own hierarchy point into the copy; references outside stay as they are.
    GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation, GameObject* parent = nullptr);
    // Immediate: callbacks run now, every Ref reads empty from now on.
    void Destroy(GameObject* object);
    void Destroy(Component* component);

    const std::vector<GameObject*>& roots() const { return roots_; }
    // Breadth-first from the roots, inactive objects included; "A/B" finds B below A.
    GameObject* Find(std::string_view path) const;
    // The first component of type T, in creation order, on an active object.
    template <class T>
    T* FindObjectOfType() const;
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;

    // While loading, Awake waits until the whole scene is built.
    void BeginLoad();
    void EndLoad();

    // Frame pieces, driven by App::Step.
    void RunStarts();
    void RunUpdates();
    // Whether this frame's update walk is still to reach c, by its place in creation order.
    bool UpdateStillToCome(const Component& c) const;
    void RunRoutines(float deltaTime);
    void BroadcastFocus(bool hasFocus);
    void BroadcastQuit();
    // Destroys every root that was not kept across loads.
    void Unload();
    // Frees what was destroyed this frame.
    void CollectGarbage();

    size_t componentCount() const { return components_.size(); }
    // Components on and not yet started: what the next RunStarts looks at.
    size_t waitingToStart() const { return startQueue_.size(); }
    // Counts the objects destroyed: while it holds still, every object that was alive still is.
    unsigned long long destructions() const { return destructions_; }

    // The interface's rectangles are laid out when somebody asks for one (or draws), not every frame.
    void MarkLayoutStale() { layoutStale_ = true; }
    void MarkLayoutDone() {
        layoutStale_ = false;
        layoutStructure_ = structureVersion_;
    }
    bool layoutStale() const { return layoutStale_; }
    // The raycast targets changed order or left for another canvas: the next layout lists them anew.
    void MarkLayoutTargetsStale() { layoutTargetsStale_ = true; }
    // Counts the changes of activity, components and hierarchy: while it holds still, the objects that
    // were on still are, with the same parents and components in the same order.
    unsigned long long structureVersion() const { return structureVersion_; }
    // Laid out since the frame's end and since the last change of structure.
    bool layoutCurrent() const { return !layoutStale_ && layoutStructure_ == structureVersion_; }

    // Engine use: called when an object's activity in the hierarchy may have changed.
    void OnActivityChanged(GameObject& root);
    void ComponentAdded(Component& component);
    void StartRoutine(Component& owner, std::function<float()> step);
    void StopRoutines(const Component& owner);
    void Invoke(Component& owner, std::string method, float delay);
    void CancelInvoke(const Component& owner);

private:
    struct Routine {
        Ref<Component> owner;
        std::function<float()> step;
        double wait = 0;
        double elapsed = 0;
        bool isInvoke = false;
        std::string method;
        bool dead = false;
    };

    void Wake(Component& c);
    void Enable(Component& c);
    void Disable(Component& c);
    // Puts c in the update list or takes it out, as its state now asks.
    void RefreshUpdating(Component& c) {
        const bool want = c.hooks_.update && c.started_ && c.enabledCalled_ && !c.destroyed_ && !c.resting_;
        if (want != c.updating_) ChangeUpdating(c);
    }
    void ChangeUpdating(Component& c);
    void DropStaleEntries();
    void QueueStart(Component& c);
    // A component's end, whether alone or with its object: disabled, told, and out of every list.
    void TearDown(Component& c);
    void DestroyTree(GameObject& object);
    void Detach(GameObject& object);
    GameObject* CloneTree(const GameObject& original, GameObject* parent, InstantiateContext& ctx,
                          std::vector<Component*>& created);
    template <class F>
    void Guard(Component& c, const char* what, F&& f);

    friend class GameObject;
    friend class Component;
    friend struct UiLayoutAccess;
    App* app_;
    bool templateStore_;
    bool loading_ = false;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Component*> components_;  // creation order
    // Components whose Update runs, in creation order; switched off ones stay, skipped, until the list is
    // tidied, and take their place again at no cost when switched back on.
    std::vector<Component*> updateList_;
    size_t updateCursor_ = 0;  // the entry whose Update runs, while the walk is on
    unsigned long long updateListInserts_ = 0;
    size_t staleEntries_ = 0;  // entries of components that left the walk, not yet dropped
    bool updating_ = false;
    long long walkedFrame_ = 0;  // the app's frame whose walk ran last
    unsigned long long nextSerial_ = 0;
    std::vector<Component*> pendingWake_;
    std::vector<Routine> routines_;
    std::vector<std::vector<Component*>> activityScratch_;
    size_t activityDepth_ = 0;
    // Components that are on and not started yet, in creation order: the only ones RunStarts looks at.
    // One switched off before its start leaves at the next walk and comes back when switched on.
    std::vector<Component*> startQueue_;
    size_t startCursor_ = 0;  // the entry whose Start runs, while the walk is on
    bool starting_ = false;
    bool garbage_ = false;
    bool layoutStale_ = false;
    bool layoutTargetsStale_ = false;
    unsigned long long structureVersion_ = 0;
    unsigned long long layoutStructure_ = 0;
    unsigned long long destructions_ = 0;
};

// ---- inline ----

App& Component::app() const { return owner_->scene().app(); }
Scene& Component::scene() const { return owner_->scene(); }
bool Component::isActiveAndEnabled() const { return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy(); }

// ---- templates ----

// c as a T, or null: dynamic_cast's answer without its cost, since a component's class never changes
// and the answer for each class is remembered.
template <class T>
T* ComponentCast(Component* c) {
    if (c->type_ == &typeid(T)) return static_cast<T*>(c);
    if constexpr (std::is_final_v<T>) {
        return nullptr;
    } else {
        struct Answer {
            const std::type_info* type;
            bool is;
        };
        // Components derive from Component alone and without virtual bases, so once the answer is known
        // the plain cast gives dynamic_cast's pointer. The answers of every class asked about are kept,
        // and the latest by a hash of the class sit in front of them, as a layout asks of every node.
        thread_local Answer recent[16] = {};
        Answer& slot = recent[(reinterpret_cast<std::uintptr_t>(c->type_) * 0x9E3779B97F4A7C15ull) >> 60];
        if (slot.type == c->type_) return slot.is ? static_cast<T*>(c) : nullptr;
        thread_local std::vector<Answer> answers;
        for (const Answer& a : answers)
            if (a.type == c->type_) {
                slot = a;
                return a.is ? static_cast<T*>(c) : nullptr;
            }
        T* t = dynamic_cast<T*>(c);
        answers.push_back(Answer{c->type_, t != nullptr});
        slot = answers.back();
        return t;
    }
}
template <class T>
const T* ComponentCast(const Component* c) {
    return ComponentCast<T>(const_cast<Component*>(c));
}

template <class T, class... A>
T* GameObject::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = component.get();
    Cloner cloner;
    if constexpr (std::is_copy_constructible_v<T>) {
        cloner = [](const Component& c) -> std::unique_ptr<Component> {
            return std::make_unique<T>(static_cast<const T&>(c));
        };
    } else {
        cloner = [](const Component&) -> std::unique_ptr<Component> {
            throw std::logic_error("this component cannot be copied");
        };
    }
    // Name lookup finds Component's own hook unless T or a class between overrides it. The component is a T
    // itself, so the qualified call is the one the virtual table would find.
    Component::Hooks hooks;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>)
        hooks.update = [](Component& c) { static_cast<T&>(c).T::Update(); };
    hooks.onEnable = !std::is_same_v<decltype(&T::OnEnable), void (Component::*)()>;
    hooks.onDisable = !std::is_same_v<decltype(&T::OnDisable), void (Component::*)()>;
    Attach(std::move(component), cloner, hooks);
    return raw;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_) {
        if (c->IsAlive())
            if (T* t = ComponentCast<T>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (GameObject* child : children_)
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (const auto& c : components_)
        if (c->IsAlive())
            if (T* t = ComponentCast<T>(c.get())) out.push_back(t);
    for (GameObject* child : children_) child->GetComponentsInChildren(out, includeInactive);
}

template <class T>
T* Scene::FindObjectOfType() const {
    for (Component* c : components_) {
        if (!c->IsAlive() || !c->gameObject().activeInHierarchy()) continue;
        if (T* t = ComponentCast<T>(c)) return t;
    }
    return nullptr;
}

template <class T>
void Scene::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
    for (Component* c : components_) {
        if (!c->IsAlive() || (!includeInactive && !c->gameObject().activeInHierarchy())) continue;
        if (T* t = ComponentCast<T>(c)) out.push_back(t);
    }
}

/*
 * Keeps a tree of objects with cached world transforms and runs the lifecycle of the components on
 * it. CreateObject, Attach and Instantiate build the tree; a new component passes through
 * ComponentAdded, Wake, Enable, the start queue and the update list, and leaves through Disable
 * and TearDown. SetActive, SetEnabled and SetParent end in OnActivityChanged, which brings the
 * components below a node into line with its flags. The start queue and update list are sorted by
 * serial_, and their cursors allow for callbacks that add entries during a walk. Destroying marks
 * and detaches at once; CollectGarbage frees the memory later.
 */
#include "Engine/Scene.h"

#include <algorithm>
#include <cxxabi.h>
#include <typeinfo>

#include "Engine/App.h"
#include "Engine/Log.h"

// ---- Component ----

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (owner_) owner_->MarkLayoutChanged();
    // The owner's whole subtree is walked, but components already in the right state drop out at
    // their enabledCalled_ check, so no callback runs twice. A component not yet attached has no
    // owner and just keeps the flag.
    if (owner_) owner_->scene().OnActivityChanged(*owner_);
}

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler returns a malloc'd buffer, hence std::free as the deleter. If it fails, the
    // mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Drops the enclosing scopes: "(anonymous namespace)::Door" becomes "Door".
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// This and the calls below go through the owner, so the component must be attached first.
void Component::StartRoutine(std::function<float()> step) { owner_->scene().StartRoutine(*this, std::move(step)); }
void Component::StopAllRoutines() { owner_->scene().StopRoutines(*this); }
void Component::Invoke(std::string method, float delay) { owner_->scene().Invoke(*this, std::move(method), delay); }
void Component::CancelInvoke() { owner_->scene().CancelInvoke(*this); }
void Component::RestUpdates(bool resting) {
    if (resting_ == resting) return;
    resting_ = resting;
    owner_->scene().RefreshUpdating(*this);
}

// ---- GameObject ----

namespace {
bool IsIdentity(Quat q) { return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1; }
bool HasFlatAxis(Vec3 s) { return s.x == 0 || s.y == 0 || s.z == 0; }
// Componentwise, a flattened axis giving 0.
Vec3 Unscale(Vec3 d, Vec3 s) { return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0}; }
}  // namespace

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}
GameObject::~GameObject() = default;

App& GameObject::app() const { return scene_->app(); }

// Children follow their parent's flag, so a subtree whose root did not change is already right.
void GameObject::RefreshActiveInHierarchy() {
    // Reads the parent's cached flag instead of climbing the tree, so the parent must be refreshed
    // before its children.
    const bool now = activeSelf_ && !destroyed_ && (!parent_ || parent_->activeInHierarchy_);
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    for (GameObject* child : children_) child->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    activeSelf_ = active;
    // The flags must be right before OnActivityChanged, which reads them to choose between Enable
    // and Disable.
    RefreshActiveInHierarchy();
    scene_->OnActivityChanged(*this);
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    ++scene_->structureVersion_;
    Vec3 worldPos, worldScale;
    Quat worldRot;
    // Taken before the move, because the world values are worked out through the old parent.
    if (worldPositionStays) {
        worldPos = position();
        worldRot = rotation();
        worldScale = lossyScale();
    }
    bool wasActive = activeInHierarchy();
    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    if (auto it = std::find(from.begin(), from.end(), this); it != from.end()) from.erase(it);
    parent_ = parent;
    (parent_ ? parent_->children_ : scene_->roots_).push_back(this);
    // The cached world values, and the parent version recorded with them, belong to the old
    // parent.
    localChanged_ = true;
    if (layout_.targets) scene_->MarkLayoutTargetsStale();
    // Without this mark OnActivityChanged cannot take its cheap path, so the node gets a full
    // layout under its new parent.
    layout_.placed = false;
    // Also marks the new ancestors, which the chain rule in MarkLayoutAbove needs when this node
    // brings pending marks with it.
    MarkLayoutChanged();
    RefreshActiveInHierarchy();
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // Divides out the new parent's scale: a world scale of 2 under a parent of scale 4 becomes
        // a local 0.5.
        SetLocalScale(Unscale(worldScale, parent_ ? parent_->lossyScale() : Vec3{1, 1, 1}));
    }
    // Comes last so that callbacks see the final parent and placement; a move that leaves the
    // active state as it was calls none.
    if (wasActive != activeInHierarchy()) scene_->OnActivityChanged(*this);
}

int GameObject::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    // A destroyed object keeps its parent_ but has left the list, so it gets -1.
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void GameObject::SetSiblingIndex(int index) {
    ++scene_->structureVersion_;
    if (layout_.targets) scene_->MarkLayoutTargetsStale();
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Clamped against the list without this node, so the index is the final position: among 4
    // siblings, 9 becomes 3, the last place.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void GameObject::SetAsLastSibling() {
    ++scene_->structureVersion_;
    if (layout_.targets) scene_->MarkLayoutTargetsStale();
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    // Shifts the later siblings down by one and keeps their order: B in A, B, C, D gives A, C, D,
    // B.
    if (it != list.end() && it + 1 != list.end()) std::rotate(it, it + 1, list.end());
}

void GameObject::MarkLayoutDirty() {
    layout_.dirty = true;
    // Without a raycast target below it nothing waits for its rectangle: a pass leaves it out, and its
    // rectangle is worked out when asked for or drawn.
    if (layout_.targets) MarkLayoutAbove();
}

void GameObject::MarkLayoutChanged() {
    // Unlike MarkLayoutDirty, this marks the ancestors whether or not there is a target below, and
    // `changed` keeps OnActivityChanged off its cheap path.
    layout_.dirty = layout_.changed = true;
    MarkLayoutAbove();
}

// A node marked below stands for its whole chain up.
void GameObject::MarkLayoutAbove() {
    // Stops at the first ancestor already marked, which is right only while a marked node implies
    // that all nodes above it are marked too. Clearing a mark in the middle of a chain would cut
    // off later marks from below.
    for (GameObject* p = parent_; p && !p->layout_.dirtyBelow; p = p->parent_) p->layout_.dirtyBelow = true;
}

// Matches one level of direct children per path segment and takes the first child of that name
// without backtracking: with two children "a", "a/b" looks in the first alone. An empty path gives
// this object itself. Scene::Find searches deeper.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (GameObject* c : at->children_)
            if (c->name_ == name) {
                next = c;
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at);
}

// Reads the parent's cached world values directly, so the parent must be up to date already.
// composed_ says that world position, rotation and scale together describe the whole transform;
// where it is false, points are converted one parent at a time.
void GameObject::RecomputeWorld() const {
    if (!parent_) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        composed_ = true;
    } else if (const GameObject& p = *parent_; p.translationOnly_) {
        // The parent only shifts, so a sum replaces the rotation and scale products, and the
        // child's own rotation and scale are its world ones.
        worldPosition_ = p.worldPosition_ + localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        composed_ = true;
        parentVersion_ = p.worldVersion_;
    } else {
        worldPosition_ = p.FromFreshLocal(localPosition_);
        worldRotation_ = p.worldRotation_ * localRotation_;
        worldScale_ = Vec3::Scale(p.worldScale_, localScale_);
        // A rotation under an uneven scale shears, and a flattened axis cannot be undone in one step.
        const Vec3 ps = p.worldScale_;
        const bool even = ps.x == ps.y && ps.y == ps.z;
        // Under a composed parent of scale {2, 2, 2} a turned child stays composed; under {2, 1,
        // 1} only an unturned one does; under {2, 0, 2} none does.
        composed_ = p.composed_ && !HasFlatAxis(ps) && (even || IsIdentity(localRotation_));
        parentVersion_ = p.worldVersion_;
    }
    // The comparisons are exact, so a rotation or scale that is off by a rounding error takes the
    // general path.
    translationOnly_ = composed_ && IsIdentity(worldRotation_) && worldScale_ == Vec3{1, 1, 1};
    localChanged_ = false;
    // Children record this number as parentVersion_, so raising it shows them that their own world
    // values are out of date.
    ++worldVersion_;
}

Vec3 GameObject::position() const {
    RefreshWorld();
    return worldPosition_;
}

Quat GameObject::rotation() const {
    RefreshWorld();
    return worldRotation_;
}

Vec3 GameObject::lossyScale() const {
    RefreshWorld();
    return worldScale_;
}

void GameObject::SetPosition(Vec3 world) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world); }

void GameObject::SetRotation(Quat world) {
    // Normalized so that rounding in the quaternion product does not build up over repeated calls.
    SetLocalRotation(parent_ ? (parent_->rotation().Inverse() * world).Normalized() : world);
}

// Bringing this node up to date brings its parents too: the parent's inverse needs no second look.
void GameObject::Translate(Vec3 v, Space space) {
    RefreshWorld();
    // In Self space the shift is turned but not scaled, so its length stays in world units.
    const Vec3 world = worldPosition_ + (space == Space::Self ? worldRotation_ * v : v);
    SetLocalPosition(parent_ ? parent_->ToFreshLocal(world) : world);
    // Fresh a moment ago and only shifted since: where the parent is a shift alone (or there is none),
    // the new world position is the sum the next look would work out, and nothing else of it changed.
    if (!parent_) {
        worldPosition_ = localPosition_;
    } else if (parent_->translationOnly_) {
        worldPosition_ = parent_->worldPosition_ + localPosition_;
    } else {
        // Under a turned or scaled parent the cached values are left for the next look to
        // recompute.
        return;
    }
    localChanged_ = false;
    // The shortcut still has to raise the version, or children would keep their old world
    // positions.
    ++worldVersion_;
}

Vec3 GameObject::TransformPoint(Vec3 local) const {
    RefreshWorld();
    return FromFreshLocal(local);
}

// Needs this node's world values fresh; callers refresh first. FromFreshLocal and ToFreshLocal
// must take the same three routes to stay inverses of each other.
Vec3 GameObject::FromFreshLocal(Vec3 local) const {
    if (translationOnly_) return worldPosition_ + local;
    if (composed_) return worldPosition_ + worldRotation_ * Vec3::Scale(worldScale_, local);
    // A root is always composed, so parent_ is not null here.
    return parent_->TransformPoint(localPosition_ + localRotation_ * Vec3::Scale(localScale_, local));
}

Vec3 GameObject::InverseTransformPoint(Vec3 world) const {
    RefreshWorld();
    return ToFreshLocal(world);
}

Vec3 GameObject::ToFreshLocal(Vec3 world) const {
    if (translationOnly_) return world - worldPosition_;
    // Undoes the steps of FromFreshLocal in reverse: with position {10, 0, 0}, scale 2 and no
    // rotation, world {14, 0, 0} gives local {2, 0, 0}. An axis of scale 0 gives 0.
    if (composed_) return Unscale(worldRotation_.Inverse() * (world - worldPosition_), worldScale_);
    const Vec3 parentLocal = parent_->InverseTransformPoint(world);
    return Unscale(localRotation_.Inverse() * (parentLocal - localPosition_), localScale_);
}

Component* GameObject::Attach(std::unique_ptr<Component> component, Cloner cloner, Component::Hooks hooks) {
    Component* raw = component.get();
    // Owner, type and hooks are set before ComponentAdded, which may run Awake and OnEnable at
    // once.
    raw->owner_ = this;
    raw->type_ = &typeid(*raw);
    raw->hooks_ = hooks;
    components_.push_back(std::move(component));
    // cloners_ runs parallel to components_: the cloner at an index copies the component at that
    // index, so entries must be added and erased in pairs.
    cloners_.push_back(cloner);
    scene_->ComponentAdded(*raw);
    return raw;
}

// ---- Scene ----

Scene::Scene(App& app, bool templateStore) : app_(&app), templateStore_(templateStore) {}

// Tearing down the app frees everything without callbacks, as a process that ends does.
Scene::~Scene() {
    for (auto& o : objects_) {
        for (auto& c : o->components_) c->destroyed_ = true;
        o->destroyed_ = true;
        o->activeInHierarchy_ = false;
    }
}

template <class F>
void Scene::Guard(Component& c, const char* what, F&& f) {
    // A callback that throws a std::exception is logged with its component and method, and the
    // calling walk goes on to the next component.
    try {
        f();
    } catch (const std::exception& e) { Log::Error(c.TypeName() + "." + what + " failed: " + e.what()); }
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    ++structureVersion_;
    // objects_ owns every object; children_ and roots_ hold plain pointers to them.
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(*this, std::move(name))));
    GameObject* o = objects_.back().get();
    o->parent_ = parent;
    o->RefreshActiveInHierarchy();
    (parent ? parent->children_ : roots_).push_back(o);
    o->MarkLayoutChanged();
    return o;
}

void Scene::ComponentAdded(Component& c) {
    // Components in a template store get no serial and join no list, so no callback runs on them;
    // they serve as originals to clone.
    if (templateStore_) return;
    ++structureVersion_;
    c.owner_->MarkLayoutChanged();
    // Serials rise in creation order and are the sort key of the start queue and the update list.
    c.serial_ = ++nextSerial_;
    components_.push_back(&c);
    if (loading_) {
        // During a load waking is put off to EndLoad, when the whole tree exists.
        pendingWake_.push_back(&c);
        return;
    }
    // On an inactive object the component waits for OnActivityChanged. On an active one Awake runs
    // even if the component itself is disabled, while Enable checks that flag too.
    if (c.owner_->activeInHierarchy()) {
        Wake(c);
        Enable(c);
    }
}

void Scene::Wake(Component& c) {
    if (c.awoken_ || c.destroyed_ || templateStore_) return;
    // Set before the call, so Awake runs once even if it throws or switches its own object.
    c.awoken_ = true;
    Guard(c, "Awake", [&] { c.Awake(); });
}

void Scene::Enable(Component& c) {
    if (c.enabledCalled_ || !c.awoken_ || !c.isActiveAndEnabled()) return;
    // Set before the callback, so an OnEnable that switches its own component off reaches Disable
    // and gets its matching OnDisable.
    c.enabledCalled_ = true;
    RefreshUpdating(c);
    // Start happens once in a component's life; the queued flag prevents a second entry when it is
    // switched off and on before its turn.
    if (!c.started_ && !c.queuedToStart_) QueueStart(c);
    if (c.hooks_.onEnable) Guard(c, "OnEnable", [&] { c.OnEnable(); });
}

void Scene::QueueStart(Component& c) {
    c.queuedToStart_ = true;
    auto at = std::lower_bound(startQueue_.begin(), startQueue_.end(), c.serial_,
                               [](const Component* a, unsigned long long serial) { return a->serial_ < serial; });
    const size_t index = static_cast<size_t>(at - startQueue_.begin());
    // Switched on behind the walk: it starts next frame, as a scan in creation order would have it.
    if (starting_ && index <= startCursor_) ++startCursor_;
    startQueue_.insert(at, &c);
}

void Scene::Disable(Component& c) {
    // Lets through only a component that went through Enable, so OnDisable pairs with OnEnable.
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    RefreshUpdating(c);
    if (c.hooks_.onDisable) Guard(c, "OnDisable", [&] { c.OnDisable(); });
}

// Flips the component's updating state, so it must be called only when that state is to change.
// staleEntries_ counts the entries that are listed but not updating.
void Scene::ChangeUpdating(Component& c) {
    const bool want = !c.updating_;
    c.updating_ = want;
    if (want && !c.listed_) {
        auto at = std::lower_bound(updateList_.begin(), updateList_.end(), c.serial_,
                                   [](const Component* a, unsigned long long serial) { return a->serial_ < serial; });
        const size_t index = static_cast<size_t>(at - updateList_.begin());
        // Joining behind the walk waits for the next frame, as it would in creation order.
        if (updating_ && index <= updateCursor_) ++updateCursor_;
        updateList_.insert(at, &c);
        ++updateListInserts_;
        c.listed_ = true;
        return;
    }
    // Still in its place from before: a pooled object switched off and on again takes no insert. One that
    // leaves stays until the list is tidied, skipped by the walk.
    if (want) --staleEntries_;
    else if (c.listed_) ++staleEntries_;
}

void Scene::DropStaleEntries() {
    updateList_.erase(std::remove_if(updateList_.begin(), updateList_.end(),
                                     [](Component* c) {
                                         if (c->updating_) return false;
                                         // Cleared so that ChangeUpdating inserts the component
                                         // afresh the next time it updates. Entries shift here, so
                                         // this must not run during the update walk.
                                         c->listed_ = false;
                                         return true;
                                     }),
                      updateList_.end());
    staleEntries_ = 0;
}

namespace {
void CollectComponents(GameObject& o, std::vector<Component*>& out) {
    // A parent's components come before its children's, which sets the order of the callbacks.
    for (const auto& c : o.components()) out.push_back(c.get());
    for (GameObject* child : o.children()) CollectComponents(*child, out);
}
}  // namespace

void Scene::OnActivityChanged(GameObject& root) {
    if (templateStore_) return;
    ++structureVersion_;
    // Nothing needs a layout for what goes off: the hit tests pass over it, and nothing else moves. A
    // pooled node that comes back as it left, with nothing below it that takes a pointer, needs only
    // its rectangle, which waits until asked for.
    const GameObject::LayoutMarks& m = root.layout_;
    if (root.activeInHierarchy() && m.placed && !m.targets && !m.changed && !m.dirtyBelow) root.MarkLayoutDirty();
    else if (root.activeSelf()) root.MarkLayoutChanged();
    // Callbacks may switch other objects, so the walk works on its own list; the lists are kept, so a
    // pooled object switching on and off allocates nothing once warm.
    const size_t depth = activityDepth_;
    if (activityScratch_.size() <= depth) activityScratch_.resize(depth + 1);
    activityScratch_[depth].clear();
    CollectComponents(root, activityScratch_[depth]);
    ++activityDepth_;
    for (size_t i = 0; i < activityScratch_[depth].size(); ++i) {
        // Indexed anew each time, because a nested call may resize activityScratch_ and move the
        // lists; a reference kept across the callbacks could dangle.
        Component& c = *activityScratch_[depth][i];
        // An earlier callback may have destroyed it; the memory is still there until
        // CollectGarbage.
        if (c.destroyed_) continue;
        // Read afresh for each component, as an earlier callback may have switched the object
        // back.
        if (c.owner_->activeInHierarchy()) {
            if (!loading_) Wake(c);
            if (c.isActiveAndEnabled()) {
                Enable(c);
                continue;
            }
        }
        Disable(c);
    }
    --activityDepth_;
}

GameObject* Scene::CloneTree(const GameObject& original, GameObject* parent, InstantiateContext& ctx,
                             std::vector<Component*>& created) {
    // Copies the tree parent first without registering any component: `created` collects them in
    // that order for the caller to add once the tree is complete.
    GameObject* copy = CreateObject(original.name_, parent);
    copy->SetLocalPosition(original.localPosition_);
    copy->SetLocalRotation(original.localRotation_);
    copy->SetLocalScale(original.localScale_);
    // No component is attached yet, so setting the flag directly misses no callback.
    copy->activeSelf_ = original.activeSelf_;
    copy->RefreshActiveInHierarchy();
    ctx.Map(&original, copy);
    // Each list at its final size at once, not grown an entry at a time.
    copy->components_.reserve(original.components_.size());
    copy->cloners_.reserve(original.cloners_.size());
    copy->children_.reserve(original.children_.size());
    for (size_t i = 0; i < original.components_.size(); ++i) {
        const Component& c = *original.components_[i];
        // Destroyed components stay in the list until garbage is collected, so they have to be
        // passed over.
        if (c.destroyed_) continue;
        std::unique_ptr<Component> clone = original.cloners_[i](c);
        clone->owner_ = copy;
        clone->type_ = c.type_;
        clone->hooks_ = c.hooks_;
        ctx.Map(&c, clone.get());
        created.push_back(clone.get());
        copy->components_.push_back(std::move(clone));
        copy->cloners_.push_back(original.cloners_[i]);
    }
    for (const GameObject* child : original.children_)
        if (!child->destroyed_) CloneTree(*child, copy, ctx, created);
    return copy;
}

GameObject* Scene::Instantiate(const GameObject& original, GameObject* parent) {
    std::vector<Component*> created;
    GameObject* copy;
    {
        InstantiateContext ctx;
        copy = CloneTree(original, parent, ctx, created);
        ctx.Finish();
    }
    // Added after the whole tree is copied, so an Awake that looks elsewhere in the copy finds it
    // there. Outside a load each component gets Awake and OnEnable before the next one's Awake,
    // unlike in EndLoad.
    for (Component* c : created) ComponentAdded(*c);
    return copy;
}

GameObject* Scene::Instantiate(const GameObject& original, Vec3 position, Quat rotation, GameObject* parent) {
    std::vector<Component*> created;
    GameObject* copy;
    {
        InstantiateContext ctx;
        copy = CloneTree(original, parent, ctx, created);
        ctx.Finish();
    }
    // The position and rotation are world values, set before the components are added so that
    // Awake and OnEnable see them.
    copy->SetPosition(position);
    copy->SetRotation(rotation);
    for (Component* c : created) ComponentAdded(*c);
    return copy;
}

void Scene::Detach(GameObject& object) {
    auto& list = object.parent_ ? object.parent_->children_ : roots_;
    list.erase(std::remove(list.begin(), list.end(), &object), list.end());
}

void Scene::TearDown(Component& c) {
    ++structureVersion_;
    // Disable comes first so that OnDisable precedes OnDestroy, and the component counts as
    // destroyed only after both have run. One that was never awoken gets no OnDestroy.
    Disable(c);
    if (c.awoken_) Guard(c, "OnDestroy", [&] { c.OnDestroy(); });
    c.destroyed_ = true;
    // Takes the destroyed component out of updating, so that DropStaleEntries can remove it before
    // its memory goes.
    RefreshUpdating(c);
    c.MarkDestroyed();
}

void Scene::DestroyTree(GameObject& object) {
    // Children go first, so a parent's OnDestroy runs after those of everything below it.
    for (GameObject* child : object.children_) DestroyTree(*child);
    for (auto& c : object.components_)
        if (!c->destroyed_) TearDown(*c);
    object.destroyed_ = true;
    object.RefreshActiveInHierarchy();
    object.MarkDestroyed();
}

void Scene::Destroy(GameObject* object) {
    if (!object || object->destroyed_) return;
    ++structureVersion_;
    DestroyTree(*object);
    // Only the top node leaves its parent's list; its descendants stay linked to each other and go
    // with it.
    Detach(*object);
    garbage_ = true;
    // Holders of plain node pointers, such as PoseLoop, compare this count to learn that a node
    // may be gone.
    ++destructions_;
}

void Scene::Destroy(Component* c) {
    if (!c || c->destroyed_) return;
    c->owner_->MarkLayoutChanged();
    TearDown(*c);
    garbage_ = true;
}

// Each segment is searched breadth first at any depth below the previous match, so "Canvas/Button"
// finds Button inside Canvas/Panel. The nearest match wins, and there is no backtracking if a
// later segment fails below it.
GameObject* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::vector<const GameObject*> queue(roots_.begin(), roots_.end());
    const GameObject* found = nullptr;
    for (size_t i = 0; i < queue.size() && !found; ++i) {
        if (queue[i]->name_ == first) found = queue[i];
        else queue.insert(queue.end(), queue[i]->children_.begin(), queue[i]->children_.end());
    }
    while (found && slash != std::string_view::npos) {
        path = path.substr(slash + 1);
        slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        queue.assign(found->children_.begin(), found->children_.end());
        found = nullptr;
        for (size_t i = 0; i < queue.size() && !found; ++i) {
            if (queue[i]->name_ == name) found = queue[i];
            else queue.insert(queue.end(), queue[i]->children_.begin(), queue[i]->children_.end());
        }
    }
    return const_cast<GameObject*>(found);
}

void Scene::BeginLoad() { loading_ = true; }

void Scene::EndLoad() {
    // Cleared first, so that components created by the callbacks below wake at once instead of
    // joining a list already taken.
    loading_ = false;
    std::vector<Component*> pending;
    pending.swap(pendingWake_);
    for (Component* c : pending)
        if (!c->destroyed_ && c->owner_->activeInHierarchy()) Wake(*c);
    // A second pass, so every Awake in the load runs before the first OnEnable of this loop.
    // Components on inactive objects were not woken, and Enable turns them away.
    for (Component* c : pending)
        if (!c->destroyed_) Enable(*c);
}

void Scene::RunStarts() {
    if (startQueue_.empty()) return;
    starting_ = true;
    // The size is read each time round: a component switched on by a Start and created later than
    // the current one starts in this same pass.
    for (startCursor_ = 0; startCursor_ < startQueue_.size(); ++startCursor_) {
        Component* c = startQueue_[startCursor_];
        // Entries switched off since they were queued are passed over here and dropped below.
        if (c->started_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        RefreshUpdating(*c);
        Guard(*c, "Start", [&] { c->Start(); });
    }
    starting_ = false;
    // Started, gone or switched off: out. One switched off comes back through Enable.
    startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(),
                                     [](Component* c) {
                                         if (!c->started_ && c->isActiveAndEnabled()) return false;
                                         c->queuedToStart_ = false;
                                         return true;
                                     }),
                      startQueue_.end());
}

bool Scene::UpdateStillToCome(const Component& c) const {
    // During the walk, a higher serial than the current component's means its turn is still ahead;
    // the current component itself gives false. Outside the walk, the answer is whether this
    // frame's walk has yet to begin.
    if (updating_) return updateList_[updateCursor_]->serial_ < c.serial_;
    return walkedFrame_ != app_->time().frameCount;
}

void Scene::RunUpdates() {
    walkedFrame_ = app_->time().frameCount;
    updating_ = true;
    // The list moves only when an Update wakes or adds a component: the walk looks at it again then.
    Component* const* list = updateList_.data();
    size_t size = updateList_.size();
    unsigned long long inserts = updateListInserts_;
    updateCursor_ = 0;
    for (size_t i = 0; i < size; ++i) {
        Component* c = list[i];
        if (!c->updating_) continue;
        // ChangeUpdating compares insertions with this cursor, so it has to be set before the
        // callback runs.
        updateCursor_ = i;
        Guard(*c, "Update", [&] { c->hooks_.update(*c); });
        if (updateListInserts_ != inserts) {
            inserts = updateListInserts_;
            list = updateList_.data();
            size = updateList_.size();
            // The cursor has followed the current component through the insertions, so the walk
            // goes on right after it and updates none twice.
            i = updateCursor_;
        }
    }
    updating_ = false;
    // Skipping an entry costs the walk less than tidying the list after every leave.
    if (staleEntries_ * 4 > updateList_.size()) DropStaleEntries();
}

void Scene::StartRoutine(Component& owner, std::function<float()> step) {
    // The first step runs inside this call. A step returns the seconds to wait before the next
    // one, or a negative number to end; one that throws leaves wait at -1 and ends as well.
    float wait = -1;
    Guard(owner, "routine", [&] { wait = step(); });
    if (wait < 0) return;
    Routine r;
    r.owner = &owner;
    r.step = std::move(step);
    r.wait = wait;
    routines_.push_back(std::move(r));
}

void Scene::StopRoutines(const Component& owner) {
    // Marks only, since a running step may call this while RunRoutines is walking the list;
    // RunRoutines erases the dead at its end.
    for (Routine& r : routines_)
        if (!r.isInvoke && r.owner.get() == &owner) r.dead = true;
}

void Scene::Invoke(Component& owner, std::string method, float delay) {
    Routine r;
    r.owner = &owner;
    r.isInvoke = true;
    r.method = std::move(method);
    // Even with a delay of 0 the call waits for RunRoutines and is not made here.
    r.wait = delay;
    routines_.push_back(std::move(r));
}

void Scene::CancelInvoke(const Component& owner) {
    for (Routine& r : routines_)
        if (r.isInvoke && r.owner.get() == &owner) r.dead = true;
}

void Scene::RunRoutines(float deltaTime) {
    // Entries added by a step or an invoked method are reached in this same pass and are aged by
    // the same deltaTime.
    for (size_t i = 0; i < routines_.size(); ++i) {
        if (routines_[i].dead) continue;
        Component* owner = routines_[i].owner.get();
        // Routines end for good when their object goes inactive, while pending invokes still fire.
        // Disabling just the component stops neither.
        if (!owner || (!routines_[i].isInvoke && !owner->gameObject().activeInHierarchy())) {
            routines_[i].dead = true;
            continue;
        }
        routines_[i].elapsed += deltaTime;
        if (routines_[i].elapsed < routines_[i].wait) continue;
        if (routines_[i].isInvoke) {
            // Marked before the call, so it fires once; a method that invokes itself again adds a
            // new entry. The name is copied because such an addition can move the list.
            routines_[i].dead = true;
            std::string method = routines_[i].method;
            bool called = false;
            Guard(*owner, "Invoke", [&] { called = owner->CallByName(method); });
            if (!called) Log::Error("Invoke: " + owner->TypeName() + "." + method + " could not be called");
            continue;
        }
        // The step may start routines of its own, which can move the list: call a local copy.
        std::function<float()> step = std::move(routines_[i].step);
        float wait = -1;
        Guard(*owner, "routine", [&] { wait = step(); });
        // Looked up again after the step, which may have moved the list. The step may also have
        // stopped its own routines, and then it must not be put back.
        Routine& r = routines_[i];
        if (wait < 0 || r.dead) {
            r.dead = true;
            continue;
        }
        r.step = std::move(step);
        r.wait = wait;
        // Time beyond the wait is not carried over: with a wait of 0.5 and frames of 0.2, the step
        // runs at 0.6 and counts from 0 again.
        r.elapsed = 0;
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const Routine& r) { return r.dead; }),
                    routines_.end());
}

void Scene::BroadcastFocus(bool hasFocus) {
    // Goes by index because a callback may add components and move the list; those added are
    // reached too.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c->awoken_ || !c->isActiveAndEnabled()) continue;
        Guard(*c, "OnApplicationFocus", [&] { c->OnApplicationFocus(hasFocus); });
    }
}

void Scene::BroadcastQuit() {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        // Tests the object and not the component's own flag, so disabled components hear of the
        // quit, though not of focus changes.
        if (!c->awoken_ || c->destroyed_ || !c->owner_->activeInHierarchy()) continue;
        Guard(*c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
    }
}

void Scene::Unload() {
    // Works on a copy, because Destroy takes each root out of roots_.
    std::vector<GameObject*> roots = roots_;
    for (GameObject* root : roots)
        if (!root->keepOnLoad_) Destroy(root);
}

void Scene::CollectGarbage() {
    // Call this outside the walks: it shrinks the lists they step through and frees components
    // they may still hold.
    if (!garbage_) return;
    garbage_ = false;
    // What is freed below must be out of the update list first.
    if (staleEntries_ > 0) DropStaleEntries();
    // The lists of plain pointers are cleared of destroyed components before the owning lists
    // below free them.
    components_.erase(
        std::remove_if(components_.begin(), components_.end(), [](Component* c) { return c->destroyed_; }),
        components_.end());
    pendingWake_.erase(
        std::remove_if(pendingWake_.begin(), pendingWake_.end(), [](Component* c) { return c->destroyed_; }),
        pendingWake_.end());
    startQueue_.erase(
        std::remove_if(startQueue_.begin(), startQueue_.end(), [](Component* c) { return c->destroyed_; }),
        startQueue_.end());
    for (auto& o : objects_) {
        // A destroyed object is freed whole by the last step, together with its components.
        if (o->destroyed_) continue;
        for (size_t i = 0; i < o->components_.size();) {
            if (o->components_[i]->destroyed_) {
                o->components_.erase(o->components_.begin() + static_cast<long>(i));
                o->cloners_.erase(o->cloners_.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; }),
                   objects_.end());
}

#pragma once
// Everything the scene owns is an Object; everything else holds weak Refs to it, which read as empty
// once the target is destroyed. The object's alive flag lives in a small block that every Ref to it
// shares, so the flag outlives the object and reading a Ref is one load, no lock.
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class Object {
public:
    Object() : token_(std::make_shared<bool>(true)) {}
    // A copy is a new object with a life of its own.
    Object(const Object&) : token_(std::make_shared<bool>(true)) {}
    // Assigning keeps this object's own life, so a self-assignment is as harmless as any other.
    Object& operator=(const Object&) { return *this; }  // NOLINT(bugprone-unhandled-self-assignment)
    virtual ~Object() { *token_ = false; }

    bool IsAlive() const { return *token_; }

protected:
    void MarkDestroyed() { *token_ = false; }

private:
    friend class RefBase;
    std::shared_ptr<bool> token_;
};

class RefBase;

// While a hierarchy is copied, every Ref copied along with it is noted, so that references into the
// original hierarchy can be pointed at the copy afterwards.
class InstantiateContext {
public:
    InstantiateContext();
    ~InstantiateContext();
    InstantiateContext(const InstantiateContext&) = delete;
    InstantiateContext& operator=(const InstantiateContext&) = delete;

    static InstantiateContext* Current();
    void Track(RefBase* ref) { refs_.push_back(ref); }
    void Map(const Object* original, Object* copy) { map_.emplace_back(original, copy); }
    // Stops tracking and points every noted Ref that targets the original at its copy.
    void Finish();

private:
    std::vector<RefBase*> refs_;
    // Original and copy, in the order they were made; sorted by the original only at Finish. A copy
    // mapped again for the same original replaces the first.
    std::vector<std::pair<const Object*, Object*>> map_;
    InstantiateContext* previous_;
    bool finished_ = false;
};

class RefBase {
public:
    bool IsSet() const { return Raw() != nullptr; }

protected:
    RefBase() = default;
    explicit RefBase(Object* o) { Set(o); }
    RefBase(const RefBase& o) : obj_(o.obj_), alive_(o.alive_) {
        if (InstantiateContext* ctx = InstantiateContext::Current()) ctx->Track(this);
    }
    RefBase& operator=(const RefBase& o) {  // NOLINT(bugprone-unhandled-self-assignment): two plain copies
        obj_ = o.obj_;
        alive_ = o.alive_;
        return *this;
    }
    ~RefBase() = default;

    void Set(Object* o) {
        obj_ = o;
        alive_ = o ? o->token_ : nullptr;
    }
    Object* Raw() const { return alive_ && *alive_ ? obj_ : nullptr; }

private:
    friend class InstantiateContext;
    Object* obj_ = nullptr;
    std::shared_ptr<const bool> alive_;  // shared with the target; false once it is destroyed
};

// Thrown when code follows a reference whose target is gone or was never set; the frame loop reports it
// for that component and goes on.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : RefBase(p) {}
    Ref(T& p) : RefBase(&p) {}
    Ref(const Ref&) = default;
    Ref& operator=(const Ref&) = default;
    Ref& operator=(T* p) {
        Set(p);
        return *this;
    }

    T* get() const { return static_cast<T*>(Raw()); }
    T* operator->() const {
        T* p = get();
        if (!p) throw MissingReference("a reference is empty or its object was destroyed");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
};

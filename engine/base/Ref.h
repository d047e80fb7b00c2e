#pragma once
// Intrusive reference counting. Objects start with one reference; `autorelease` hands that reference
// to the pool, which the director drains after every frame. `create()` functions follow one pattern:
// construct, init, autorelease, or delete and return null when init fails (see ENGINE_CREATE_FUNC).
#include <cstdint>
#include <new>
#include <vector>

namespace engine {

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref();

  void retain();
  void release();
  Ref* autorelease();
  unsigned getReferenceCount() const { return refCount_; }

 protected:
  Ref() = default;

 private:
  unsigned refCount_ = 1;
};

class AutoreleasePool {
 public:
  static AutoreleasePool& instance();
  void add(Ref* object);
  // Releases every object handed to the pool so far (objects released here may autorelease others).
  void drain();
  bool contains(const Ref* object) const;
  std::size_t size() const { return objects_.size(); }

 private:
  std::vector<Ref*> objects_;
};

// Retains a value while it is held; the usual smart handle for members that own a Ref.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }  // NOLINT: implicit on purpose
  RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
  RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  ~RefPtr() { if (p_) p_->release(); }
  RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  operator T*() const { return p_; }  // NOLINT

 private:
  T* p_ = nullptr;
};

}  // namespace engine

// Declares `static T* create()` with the engine's construct / init / autorelease pattern.
#define ENGINE_CREATE_FUNC(T)                  \
  static T* create() {                         \
    T* object = new (std::nothrow) T();        \
    if (object && object->init()) {            \
      object->autorelease();                   \
      return object;                           \
    }                                          \
    delete object;                             \
    return nullptr;                            \
  }

#pragma once
// Base of everything that lives in the world (scene objects and components), and weak references
// that read as empty once the thing they name has been destroyed.
#include <cstdint>
#include <memory>

namespace eng {

class Object : public std::enable_shared_from_this<Object> {
 public:
  Object();
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint64_t instanceId() const { return id_; }
  // True once the end-of-frame destruction has run for it.
  bool isDestroyed() const { return destroyed_; }

 protected:
  friend class Engine;
  bool destroyed_ = false;

 private:
  uint64_t id_;
};

// A weak reference: get() is null once the object is destroyed or freed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { reset(p); }
  void reset(T* p = nullptr) {
    ptr_ = p;
    weak_ = p ? std::weak_ptr<Object>(static_cast<Object*>(p)->weak_from_this()) : std::weak_ptr<Object>();
  }
  T* get() const {
    if (!ptr_) return nullptr;
    auto sp = weak_.lock();
    if (!sp || sp->isDestroyed()) return nullptr;
    return ptr_;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const T* p) const { return get() == p; }
  Ref& operator=(T* p) {
    reset(p);
    return *this;
  }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<Object> weak_;
};

}  // namespace eng

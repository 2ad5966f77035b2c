#pragma once
// Change notification for observable models. A model names its fields with a small enum,
// marks reads with access() and writes with withMutation() or store(); views subscribe to the
// fields they show. Used on the GUI thread only: nothing here locks.

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace vf::observation {

using FieldId = std::uint32_t;

template <typename T>
concept FieldKey = std::is_enum_v<T> || std::is_integral_v<T>;

template <FieldKey Field>
constexpr FieldId fieldId(Field field) {
  return static_cast<FieldId>(field);
}

namespace detail {
struct RegistrarState;
}

// Keeps one callback registered; unregisters it when destroyed or reset. Safe to outlive the
// registrar it came from.
class Subscription {
 public:
  Subscription() = default;
  Subscription(Subscription&& other) noexcept;
  Subscription& operator=(Subscription&& other) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { reset(); }

  void reset();
  // True while the callback is registered with a living registrar.
  bool isActive() const;

 private:
  friend class ObservationRegistrar;
  Subscription(std::weak_ptr<detail::RegistrarState> state, std::uint64_t token);

  std::weak_ptr<detail::RegistrarState> state_;
  std::uint64_t token_ = 0;
};

// Whether a write of `newValue` over `oldValue` notifies: when the type has ==, only if the
// value changes; always for types without it (callbacks, for instance).
template <typename T>
bool shouldNotifyObservers(const T& oldValue, const T& newValue) {
  if constexpr (std::equality_comparable<T>) {
    return !(oldValue == newValue);
  } else {
    return true;
  }
}

class ObservationRegistrar {
 public:
  ObservationRegistrar();
  ~ObservationRegistrar();
  ObservationRegistrar(ObservationRegistrar&&) noexcept;
  ObservationRegistrar& operator=(ObservationRegistrar&&) noexcept;
  ObservationRegistrar(const ObservationRegistrar&) = delete;
  ObservationRegistrar& operator=(const ObservationRegistrar&) = delete;

  // Marks a read of the field. Reads are not tracked; the call keeps models in the shape
  // access/withMutation so that tracking can be added without touching them.
  template <FieldKey Field>
  void access(Field) const {}

  // Announces a write; the field's observers run after didSet.
  template <FieldKey Field>
  void willSet(Field field) {
    willSetField(fieldId(field));
  }
  template <FieldKey Field>
  void didSet(Field field) {
    didSetField(fieldId(field));
  }

  // willSet, then the mutation, then didSet, also when the mutation throws. Always notifies:
  // in-place changes (a counter increment) have no old value to compare with.
  template <FieldKey Field, typename Mutation>
  decltype(auto) withMutation(Field field, Mutation&& mutation) {
    willSet(field);
    struct DidSet {
      ObservationRegistrar* registrar;
      FieldId id;
      // Observers may throw; their exception leaves through this destructor.
      ~DidSet() noexcept(false) { registrar->didSetField(id); }
    } didSetOnExit{this, fieldId(field)};
    return std::forward<Mutation>(mutation)();
  }

  // Stores `newValue` and notifies when shouldNotifyObservers says so. Answers whether it did.
  template <FieldKey Field, typename T, typename U>
  bool store(Field field, T& storage, U&& newValue) {
    if (!shouldNotifyObservers<T>(storage, newValue)) return false;
    withMutation(field, [&] { storage = std::forward<U>(newValue); });
    return true;
  }

  // Calls `callback` after every notified write of the field, until the subscription ends.
  // A callback may subscribe, unsubscribe and write fields; one removed while a notification
  // is running is not called anymore.
  template <FieldKey Field>
  [[nodiscard]] Subscription subscribe(Field field, std::function<void()> callback) {
    return subscribeField(fieldId(field), std::move(callback));
  }

 private:
  void willSetField(FieldId field);
  void didSetField(FieldId field);
  Subscription subscribeField(FieldId field, std::function<void()> callback);

  std::shared_ptr<detail::RegistrarState> state_;  // made at the first subscription
};

}  // namespace vf::observation

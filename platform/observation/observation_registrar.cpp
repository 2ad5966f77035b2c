/*
 * Keeps the list of field observers and runs the matching ones after a write. The registrar owns
 * the shared state, while a Subscription holds a weak pointer and a token, so ending one after the
 * registrar is gone does nothing. Callbacks run from a snapshot, which lets them change the list
 * meanwhile.
 */
#include "platform/observation/observation_registrar.h"

#include <algorithm>
#include <vector>

namespace vf::observation {
namespace detail {

struct Observer {
  std::uint64_t token;
  FieldId field;
  std::shared_ptr<std::function<void()>> callback;  // reset once unsubscribed
};

// Tokens start at 1 and rise with each subscription, so the 0 held by an empty Subscription
// matches no observer.
struct RegistrarState {
  std::vector<Observer> observers;
  std::uint64_t nextToken = 1;

  void remove(std::uint64_t token) {
    const auto found = std::find_if(observers.begin(), observers.end(),
                                    [token](const Observer& o) { return o.token == token; });
    if (found == observers.end()) return;
    found->callback.reset();  // a notification already under way skips it
    observers.erase(found);
  }
};

}  // namespace detail

Subscription::Subscription(std::weak_ptr<detail::RegistrarState> state, std::uint64_t token)
    : state_(std::move(state)), token_(token) {}

Subscription::Subscription(Subscription&& other) noexcept
    : state_(std::move(other.state_)), token_(std::exchange(other.token_, 0)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    // Unregisters the callback held so far; without this it would stay in the list with no
    // subscription left to remove it.
    reset();
    state_ = std::move(other.state_);
    token_ = std::exchange(other.token_, 0);
  }
  return *this;
}

void Subscription::reset() {
  if (const auto state = state_.lock()) state->remove(token_);
  state_.reset();
  token_ = 0;
}

bool Subscription::isActive() const {
  const auto state = state_.lock();
  if (!state) return false;
  return std::any_of(state->observers.begin(), state->observers.end(),
                     [this](const detail::Observer& o) { return o.token == token_; });
}

ObservationRegistrar::ObservationRegistrar() = default;
ObservationRegistrar::~ObservationRegistrar() = default;
// Subscriptions refer to the state and not to the registrar, so they stay registered when the
// state moves to a new one.
ObservationRegistrar::ObservationRegistrar(ObservationRegistrar&&) noexcept = default;
ObservationRegistrar& ObservationRegistrar::operator=(ObservationRegistrar&&) noexcept = default;

void ObservationRegistrar::willSetField(FieldId) {}

void ObservationRegistrar::didSetField(FieldId field) {
  // A snapshot, so callbacks may change the observer list; keep the state alive meanwhile.
  const std::shared_ptr<detail::RegistrarState> state = state_;
  if (!state) return;
  // Weak pointers let a removal take effect mid-pass: if A and B are due and A unsubscribes B, B's
  // lock() gives null and B is skipped. An observer added during the pass is not in this list and
  // first hears of the next write.
  std::vector<std::weak_ptr<std::function<void()>>> due;
  for (const detail::Observer& observer : state->observers) {
    if (observer.field == field) due.push_back(observer.callback);
  }
  for (const auto& weak : due) {
    // The locked pointer keeps the function alive during its call, even when the callback ends its
    // own subscription.
    if (const auto callback = weak.lock()) (*callback)();
  }
}

Subscription ObservationRegistrar::subscribeField(FieldId field, std::function<void()> callback) {
  // Until the first subscription there is no state, and didSetField returns at once.
  if (!state_) state_ = std::make_shared<detail::RegistrarState>();
  const std::uint64_t token = state_->nextToken++;
  state_->observers.push_back(
      {token, field, std::make_shared<std::function<void()>>(std::move(callback))});
  return Subscription(state_, token);
}

}  // namespace vf::observation

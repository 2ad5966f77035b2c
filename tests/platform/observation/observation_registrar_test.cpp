/*
 * Checks when a registrar calls its observers and how long each registration lives. A write goes
 * through store, which compares old and new values, or through withMutation and didSet, which do
 * not; the callbacks for that field then run before the call returns, so each test can read its
 * counter on the next line. A registration lasts as long as the Subscription handle that subscribe
 * returns, so the tests keep those handles in locals or in Counter. Later tests cover moves,
 * destruction order, changes made from inside a callback, and exceptions.
 */
#include "platform/observation/observation_registrar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vf::observation {
namespace {

// The key of each subscription and notification. Model never reports name, which leaves it free
// for the tests that drive a registrar directly.
enum class Field { projection, preset, requestID, applyColorMode, name };

// A model in the shape the view models take: reads through access, writes through store or
// withMutation.
class Model {
 public:
  std::string projection() const {
    registrar.access(Field::projection);
    return projection_;
  }
  void setProjection(std::string value) {
    registrar.store(Field::projection, projection_, std::move(value));
  }
  // Reported under preset although the member is ratio_; the step table below depends on this
  // pairing.
  void setRatio(double value) { registrar.store(Field::preset, ratio_, value); }
  void setCallback(std::function<bool()> value) {
    registrar.store(Field::applyColorMode, callback_, std::move(value));
  }
  void requestPreset() {
    // The registrar gets a closure here, not an old and a new value, so there is nothing to
    // compare and each call notifies.
    registrar.withMutation(Field::requestID, [&] { ++requestID_; });
  }

  // Public so that tests can subscribe to it and move it out of the model.
  ObservationRegistrar registrar;

 private:
  std::string projection_ = "orthographic";
  double ratio_ = 0;
  std::function<bool()> callback_;
  int requestID_ = 0;
};

// Counts notifications per field.
struct Counter {
  std::map<Field, int> counts;
  std::vector<Subscription> subscriptions;
  void watch(ObservationRegistrar& registrar, Field field) {
    // The callback holds this, so a Counter must stay at one address while its subscriptions live.
    // The handle has to be stored: dropping it would end the subscription at once.
    subscriptions.push_back(registrar.subscribe(field, [this, field] { ++counts[field]; }));
  }
};

TEST(ObservationRegistrar, NotifiesOnlyWhenTheValueChanges) {
  Model model;
  Counter counter;
  for (Field f : {Field::projection, Field::preset, Field::requestID, Field::applyColorMode}) {
    counter.watch(model.registrar, f);
  }
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

  struct Step {
    std::function<void()> write;
    Field field;
    int expectedCount;
    const char* why;
  };
  // The steps share one model and one counter, so each expected count is a running total for its
  // field and the order matters. For preset, 0.0 and -0.0 leave it at 0, then the two NaN writes
  // take it to 1 and 2.
  const Step steps[] = {
      {[&] { model.setProjection("orthographic"); }, Field::projection, 0, "same value"},
      {[&] { model.setProjection("perspective"); }, Field::projection, 1, "a change"},
      {[&] { model.setProjection("perspective"); }, Field::projection, 1, "same again"},
      {[&] { model.setRatio(0.0); }, Field::preset, 0, "equal double"},
      {[&] { model.setRatio(-0.0); }, Field::preset, 0, "-0 == 0 by the type's equality"},
      {[&] { model.setRatio(kNaN); }, Field::preset, 1, "NaN differs from 0"},
      {[&] { model.setRatio(kNaN); }, Field::preset, 2, "NaN is never equal to itself"},
      {[&] { model.setCallback(nullptr); }, Field::applyColorMode, 1,
       "callbacks have no equality: always notify"},
      {[&] { model.setCallback(nullptr); }, Field::applyColorMode, 2, "even the same callback"},
      {[&] { model.requestPreset(); }, Field::requestID, 1, "in-place increment"},
      {[&] { model.requestPreset(); }, Field::requestID, 2, "every increment"},
  };
  for (const Step& step : steps) {
    step.write();
    // Indexing the map creates a zero entry for a field that has not been notified yet, which is
    // what the steps expecting 0 read.
    EXPECT_EQ(counter.counts[step.field], step.expectedCount) << step.why;
  }
  EXPECT_EQ(model.projection(), "perspective");
  EXPECT_EQ(counter.counts.count(Field::name), 0u);  // untouched fields stay silent
}

TEST(ObservationRegistrar, SharedPointersCompareByIdentity) {
  ObservationRegistrar registrar;
  int notified = 0;
  const Subscription s = registrar.subscribe(Field::name, [&] { ++notified; });
  auto first = std::make_shared<int>(1);
  std::shared_ptr<int> stored = first;
  EXPECT_FALSE(registrar.store(Field::name, stored, first));
  // The new pointer also points to a 1, but to another object, so it counts as a change; store
  // returns whether it did.
  EXPECT_TRUE(registrar.store(Field::name, stored, std::make_shared<int>(1)));
  EXPECT_EQ(notified, 1);
}

TEST(Subscription, EndsWithItsLifetimeResetOrMove) {
  ObservationRegistrar registrar;
  int calls = 0;
  Subscription kept = registrar.subscribe(Field::name, [&] { ++calls; });
  {
    // Adds 100 where the other callback adds 1, so the sum tells which ones ran: 101 is one call
    // of each.
    const Subscription scoped = registrar.subscribe(Field::name, [&] { calls += 100; });
    registrar.didSet(Field::name);
  }
  EXPECT_EQ(calls, 101);
  registrar.didSet(Field::name);
  EXPECT_EQ(calls, 102);  // the scoped one is gone

  Subscription moved = std::move(kept);
  EXPECT_TRUE(moved.isActive());
  registrar.didSet(Field::name);
  EXPECT_EQ(calls, 103);  // moving does not duplicate or drop the callback
  moved.reset();
  EXPECT_FALSE(moved.isActive());
  registrar.didSet(Field::name);
  EXPECT_EQ(calls, 103);
}

TEST(Subscription, OutlivesItsRegistrarSafely) {
  Subscription subscription;
  {
    ObservationRegistrar registrar;
    // Move-assigns into a default-constructed handle that had no registration.
    subscription = registrar.subscribe(Field::name, [] {});
    EXPECT_TRUE(subscription.isActive());
  }
  EXPECT_FALSE(subscription.isActive());
  subscription.reset();  // nothing to unregister from, and no crash
}

TEST(ObservationRegistrar, MovingTheRegistrarKeepsItsObservers) {
  auto model = std::make_unique<Model>();
  int calls = 0;
  const Subscription s = model->registrar.subscribe(Field::requestID, [&] { ++calls; });
  // The handle s was made before this move, yet it must follow the observers to the new registrar
  // and stay active.
  ObservationRegistrar moved = std::move(model->registrar);
  moved.didSet(Field::requestID);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(s.isActive());
}

TEST(ObservationRegistrar, CallbacksMayChangeSubscriptionsWhileNotified) {
  ObservationRegistrar registrar;
  std::vector<std::string> calls;
  Subscription first;
  Subscription second;
  std::optional<Subscription> late;
  first = registrar.subscribe(Field::name, [&] {
    calls.push_back("first");
    second.reset();  // removed before its turn: not called
    first.reset();   // removes itself while running
    // Runs after first has been reset and still uses the captured references, so the registrar
    // must keep a callback alive until it returns, even once it is unregistered.
    late = registrar.subscribe(Field::name, [&] { calls.push_back("late"); });
  });
  second = registrar.subscribe(Field::name, [&] { calls.push_back("second"); });
  registrar.didSet(Field::name);
  // The late callback was added during this round and has to wait for the next one.
  EXPECT_EQ(calls, std::vector<std::string>({"first"}));
  registrar.didSet(Field::name);
  EXPECT_EQ(calls, std::vector<std::string>({"first", "late"}));
}

TEST(ObservationRegistrar, CallbacksMayWriteOtherFields) {
  Model model;
  int presetCalls = 0;
  const Subscription a =
      model.registrar.subscribe(Field::projection, [&] { model.requestPreset(); });
  const Subscription b = model.registrar.subscribe(Field::requestID, [&] { ++presetCalls; });
  // The calls nest: this write notifies a, which increments the request ID, which notifies b
  // before setProjection returns.
  model.setProjection("perspective");
  EXPECT_EQ(presetCalls, 1);
}

TEST(ObservationRegistrar, DidSetRunsWhenTheMutationThrows) {
  ObservationRegistrar registrar;
  int calls = 0;
  const Subscription s = registrar.subscribe(Field::name, [&] { ++calls; });
  // Observers are told even though the closure failed, since it may have changed part of the
  // value, and the exception still reaches the caller.
  EXPECT_THROW(registrar.withMutation(Field::name, [] { throw std::runtime_error("x"); }),
               std::runtime_error);
  EXPECT_EQ(calls, 1);
  // The closure's result is passed through to the caller.
  EXPECT_EQ(registrar.withMutation(Field::name, [] { return 7; }), 7);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace vf::observation

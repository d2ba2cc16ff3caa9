/*
 * Checks how a notifier subject matches, orders and isolates its handlers. Each test registers
 * lambdas under the address of a local variable, sends notifications by identifier and compares
 * what the lambdas recorded. Those addresses serve purely as identity keys, so plain ints do.
 */
#include "framework/system/NqObserver.h"

#include <gtest/gtest.h>

#include <vector>

TEST(NqNotifierSubject, OneRegistrationPerObserverAndIdentifierIgnoresCase) {
  TNqNotifierSubject subject;
  int observer = 0;
  std::vector<int> calls;
  subject.RegisterObserver(&observer, [&](TNqNotification& n) { calls.push_back(n.Arguments); },
                           u"CalculateFields");
  // The same observer address registers again, so this handler is dropped and the first identifier
  // stays: 5 arrives despite the different case, while 6 reaches nobody and -1 is not recorded.
  subject.RegisterObserver(&observer, [&](TNqNotification&) { calls.push_back(-1); }, u"Other");
  EXPECT_EQ(subject.Count(), 1);
  subject.NotifyObservers({nullptr, 5}, u"calculatefields");
  subject.NotifyObservers({nullptr, 6}, u"Other");
  EXPECT_EQ(calls, std::vector<int>{5});
}

TEST(NqNotifierSubject, CallsInRegistrationOrderAndNeverCallsRemovedObservers) {
  TNqNotifierSubject subject;
  int a = 0, b = 0, c = 0;
  std::vector<char> calls;
  subject.RegisterObserver(&a, [&](TNqNotification&) {
    calls.push_back('a');
    subject.RemoveObserver(&b);  // removed while the notification runs
  }, u"X");
  subject.RegisterObserver(&b, [&](TNqNotification&) { calls.push_back('b'); }, u"X");
  subject.RegisterObserver(&c, [&](TNqNotification&) { calls.push_back('c'); }, u"X");
  subject.NotifyObservers({}, u"X");
  EXPECT_EQ(calls, (std::vector<char>{'a', 'c'}));
  subject.RemoveObserver(&a);
  calls.clear();
  subject.NotifyObservers({}, u"X");
  EXPECT_EQ(calls, std::vector<char>{'c'});
}

TEST(NqNotifierSubject, HandlerGetsACopyOfTheNotification) {
  TNqNotifierSubject subject;
  int a = 0, b = 0;
  TObject sender;
  std::vector<int> seen;
  subject.RegisterObserver(&a, [&](TNqNotification& n) {
    seen.push_back(n.Arguments);
    // Changes this handler's own copy; with a shared notification the second handler would record
    // 99 instead of 1.
    n.Arguments = 99;
  }, u"X");
  subject.RegisterObserver(&b, [&](TNqNotification& n) {
    seen.push_back(n.Arguments);
    EXPECT_EQ(n.Sender, &sender);
  }, u"X");
  subject.NotifyObservers({&sender, 1}, u"X");
  EXPECT_EQ(seen, (std::vector<int>{1, 1}));
}

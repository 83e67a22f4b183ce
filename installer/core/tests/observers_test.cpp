// The publish and subscribe facility: delivery order, wildcard subjects, observers that
// unregister themselves or throw, destroyed observers; bundles, staged delivery by priority,
// disabling, revoking and replacing staged notifications, and the guards of staged delivery.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "NotificationBundle.h"
#include "ObserverManager.h"
#include "ZantoException.h"
#include "setupcore_test_helpers.h"

using namespace setupcore_test;

namespace {

// Subject n, or the wildcard subject of the numbers from..to.
class Subject : public IObserverSubject {
public:
    explicit Subject(int id) : IObserverSubject(IOSET_EVENT, false), m_from(id), m_to(id) {}
    Subject(int from, int to) : IObserverSubject(IOSET_FEATURECHANGE, true), m_from(from), m_to(to) {}
    bool IsEqual(const IObserverSubject& other) const override { return !LessThan(other) && !other.LessThan(*this); }
    bool Matches(const IObserverSubject& wildcard) const override {
        const auto& w = static_cast<const Subject&>(wildcard);
        return w.HasWildcards() && m_from >= w.m_from && m_to <= w.m_to;
    }
    bool LessThan(const IObserverSubject& other) const override {
        const auto& o = static_cast<const Subject&>(other);
        return std::make_tuple(HasWildcards(), m_from, m_to) < std::make_tuple(o.HasWildcards(), o.m_from, o.m_to);
    }
    std::unique_ptr<IObserverSubject> Clone() const override { return std::make_unique<Subject>(*this); }
    void Dump(bool) const override {}
    CXString GetSubjectName() const override { return CXString(WTEXT("test subject")); }
    bool IsValidSubject() const override { return true; }
    std::string name() const {
        return HasWildcards() ? std::to_string(m_from) + "-" + std::to_string(m_to) : std::to_string(m_from);
    }

private:
    int m_from, m_to;
};

// A value about a subject; an earlier note is matched (revoked, replaced) by one of its group.
class Note : public Notification {
public:
    Note(int subject, int value, int group = 0) : m_subject(subject), m_value(value), m_group(group) {}
    bool IsEqual(const INotification& other) const override {
        const auto* o = dynamic_cast<const Note*>(&other);
        return o && !LessThan(*o) && !o->LessThan(*this);
    }
    bool LessThan(const INotification& other) const override {
        const auto* o = dynamic_cast<const Note*>(&other);
        if (!o) return true;
        return std::make_tuple(m_value, m_group) < std::make_tuple(o->m_value, o->m_group);
    }
    std::unique_ptr<INotification> Clone() const override { return std::make_unique<Note>(*this); }
    const IObserverSubject& GetSubject() const override { return m_subject; }
    void SetSubject(const IObserverSubject& subject) override { m_subject = static_cast<const Subject&>(subject); }
    bool Matches(const Notification& other) const override {
        const auto* o = dynamic_cast<const Note*>(&other);
        return o && o->m_group == m_group && m_group != 0;
    }
    int value() const { return m_value; }
    const Subject& subject() const { return m_subject; }

private:
    Subject m_subject;
    int m_value, m_group;
};

// An observer that writes what it receives into a shared log ("name:value@subject/priority",
// a bundle as "name:[v,v]/priority") and then does what the case asks of it.
class Watcher : public IObserver {
public:
    Watcher(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    void ProcessNotification(const INotification& n, unsigned priority) override {
        std::string line = m_name + ":";
        if (const auto* bundle = dynamic_cast<const NotificationBundle*>(&n)) {
            line += "[";
            NotificationBundleIterator it = bundle->GetIterator();
            while (it.MoreNotifications()) {
                line += std::to_string(static_cast<const Note&>(it.GetNext()).value());
                if (it.MoreNotifications()) line += ",";
            }
            line += "]";
        } else {
            const auto& note = static_cast<const Note&>(n);
            line += std::to_string(note.value()) + "@" + note.subject().name();
        }
        m_log.push_back(line + "/" + std::to_string(priority));
        if (then) then(n);
    }
    std::function<void(const INotification&)> then;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

using Log = std::vector<std::string>;

}  // namespace

TEST(Observers, DeliveryFollowsPriorityThenObserverId) {
    Log log;
    Watcher first("first", log), second("second", log), third("third", log);
    ObserverManager manager(CXString(WTEXT("order")));
    SharedPtr<ObserverRef> late = first.GetObserverRef(2), early = second.GetObserverRef(1), tie = third.GetObserverRef(1);
    for (SharedPtr<ObserverRef>* ref : {&late, &early, &tie, &early}) manager.RegisterObserver(*ref, Subject(7));
    manager.SendNotification(Note(7, 1), Subject(7), false);
    manager.SendNotification(Note(8, 2), Subject(8), true);
    EXPECT_EQ(log, (Log{"second:1@7/1", "third:1@7/1", "first:1@7/2"})) << "registered twice, served once";
    EXPECT_LT(second.GetObserverId(), third.GetObserverId());
}

TEST(Observers, AWildcardSubjectReceivesWhatFallsUnderIt) {
    Log log;
    Watcher exact("exact", log), wide("wide", log);
    ObserverManager manager(CXString(WTEXT("wildcards")));
    SharedPtr<ObserverRef> e = exact.GetObserverRef(0), w = wide.GetObserverRef(0);
    manager.RegisterObserver(e, Subject(12));
    EXPECT_FALSE(manager.HasObservers()) << "exact subjects alone";
    manager.RegisterObserver(w, Subject(10, 19));
    EXPECT_TRUE(manager.HasObservers());
    manager.SendNotification(Note(12, 5), Subject(12), false);
    manager.SendNotification(Note(25, 6), Subject(25), false);
    EXPECT_EQ(log, (Log{"exact:5@12/0", "wide:5@10-19/0"})) << "the wildcard observer sees its own subject";
    manager.UnregisterObserver(w, Subject(10, 19));
    EXPECT_FALSE(manager.HasObservers());
}

TEST(Observers, SelfUnregisteringThrowingAndDestroyedObservers) {
    Log log;
    ObserverManager manager(CXString(WTEXT("leaving")));
    Watcher leaver("leaver", log), thrower("thrower", log), steady("steady", log);
    SharedPtr<ObserverRef> l = leaver.GetObserverRef(0), t = thrower.GetObserverRef(1), s = steady.GetObserverRef(2);
    leaver.then = [&](const INotification&) {
        manager.UnregisterObserver(l, Subject(3));
        manager.SendNotification(Note(3, 99), Subject(3), false);  // nested: the leaver is flagged already
    };
    thrower.then = [](const INotification&) { throw 42; };
    for (SharedPtr<ObserverRef>* ref : {&l, &t, &s}) manager.RegisterObserver(*ref, Subject(3));
    manager.SendNotification(Note(3, 1), Subject(3), false);
    EXPECT_EQ(log, (Log{"leaver:1@3/0", "thrower:99@3/1", "steady:99@3/2", "steady:1@3/2"}));
    log.clear();
    manager.SendNotification(Note(3, 2), Subject(3), false);
    EXPECT_EQ(log, (Log{"steady:2@3/2"})) << "the leaver and the thrower are gone";
    // A standard exception reaches the sender, and the manager goes on afterwards.
    steady.then = [](const INotification&) { throw std::runtime_error("standard"); };
    EXPECT_THROW(manager.SendNotification(Note(3, 3), Subject(3), false), std::runtime_error);
    steady.then = nullptr;
    log.clear();
    {
        Watcher gone("gone", log);
        SharedPtr<ObserverRef> g = gone.GetObserverRef(0);
        manager.RegisterObserver(g, Subject(3));
    }
    manager.UnregisterObserver(s, Subject(3));
    manager.SendNotification(Note(3, 4), Subject(3), false);
    EXPECT_TRUE(log.empty()) << "neither the destroyed observer nor one unregistered at rest";
}

TEST(Observers, IdsAndNames) {
    const unsigned saved = IObserver::s_uiLastObserverId;
    IObserver::s_uiLastObserverId = 0;
    Log log;
    Watcher first("first", log);
    EXPECT_EQ(first.GetObserverId(), 0u);
    const Watcher copy(first);
    EXPECT_EQ(copy.GetObserverId(), 1u);
    IObserver::s_uiLastObserverId = saved + 2;
    EXPECT_EQ(narrow(IObserverSubject::GetDebugDisplayString(IObserverSubjectEnum(3))), "UNKNOWN!");
    EXPECT_EQ(narrow(Subject(1).GetTypeDebugDisplayString()), "IOSET_EVENT");
    EXPECT_EQ(narrow(Subject(1, 2).GetTypeDebugDisplayString()), "IOSET_FEATURECHANGE");
    EXPECT_EQ(narrow(first.GetDumpDisplayString(false)).rfind("IObserver ", 0), 0u);
}

TEST(NotificationBundles, SetsWithoutDuplicatesAndTheirOrder) {
    NotificationBundle bundle;
    bundle.AddNotification(Note(1, 5));
    bundle.AddNotification(Note(2, 5));  // neither before the other: one
    EXPECT_EQ(bundle.GetNumberOfNotifications(), 1u);
    NotificationBundle empty;
    NotificationBundleIterator none = empty.GetIterator();
    EXPECT_EQ(thrownCode([&] { none.GetNext(); }), "022:000");
    bundle.AddNotification(Note(1, 7));
    NotificationBundleIterator it = bundle.GetIterator();
    it.Discard();
    EXPECT_FALSE(it.MoreNotifications());
    EXPECT_EQ(thrownCode([&] { it.Discard(); }), "022:000");
    EXPECT_EQ(bundle.GetNumberOfNotifications(), 1u);

    NotificationBundle a, b, longer;
    for (NotificationBundle* x : {&a, &b, &longer}) x->AddNotification(Note(1, 1));
    longer.AddNotification(Note(1, 2));
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_FALSE(a.IsEqual(Note(1, 1)));
    EXPECT_TRUE(empty.LessThan(Note(1, 1)));
    EXPECT_TRUE(a.LessThan(longer)) << "a proper prefix comes first";
    EXPECT_FALSE(longer.LessThan(a));
}

namespace {

// A bundling manager with observers of priorities 0, 1 and 2 on subject 1.
struct Bundling {
    Log log;
    ObserverManagerWithNotificationBundling manager{CXString(WTEXT("bundling"))};
    Watcher now{"now", log}, soon{"soon", log}, later{"later", log};
    SharedPtr<ObserverRef> n = now.GetObserverRef(0), s = soon.GetObserverRef(1), l = later.GetObserverRef(2);
    Bundling() {
        for (SharedPtr<ObserverRef>* ref : {&l, &s, &n}) manager.RegisterObserver(*ref, Subject(1));
    }
};

}  // namespace

TEST(StagedDelivery, NonZeroPrioritiesWaitForNotifyObservers) {
    Bundling b;
    b.manager.AddNotification(Note(1, 10), Subject(1));
    b.manager.AddNotification(Note(1, 11), Subject(1));
    EXPECT_EQ(b.log, (Log{"now:10@1/0", "now:11@1/0"}));
    b.log.clear();
    b.manager.NotifyObservers();
    EXPECT_EQ(b.log, (Log{"soon:[10,11]/1", "later:[10,11]/2"}));
    // Twice disabled, once enabled: nothing; enabled again: everything.
    b.log.clear();
    b.manager.DisableObserverNotification();
    b.manager.DisableObserverNotification();
    b.manager.AddNotification(Note(1, 12), Subject(1));
    b.manager.NotifyObservers();
    b.manager.EnableObserverNotification();
    EXPECT_EQ(b.log, (Log{"now:12@1/0"}));
    b.manager.EnableObserverNotification();
    EXPECT_EQ(b.log, (Log{"now:12@1/0", "soon:[12]/1", "later:[12]/2"}));
}

TEST(StagedDelivery, RevokingAndReplacingStagedNotifications) {
    Bundling b;
    Watcher fresh("fresh", b.log);
    SharedPtr<ObserverRef> f = fresh.GetObserverRef(3);
    b.manager.AddNotification(Note(1, 20, 7), Subject(1));
    b.manager.RevokeNotification(Note(1, 0, 7));
    b.log.clear();
    b.manager.NotifyObservers();
    EXPECT_EQ(b.log, (Log{"soon:[]/1", "later:[]/2"})) << "the entries stay, empty";

    b.manager.AddNotification(Note(1, 30, 8), Subject(1));
    b.manager.RegisterObserver(f, Subject(1));  // after the note: nothing staged for it
    b.log.clear();
    b.manager.ReplaceNotification(Note(1, 0, 8), Note(1, 31, 8));
    EXPECT_EQ(b.log, (Log{"now:31@1/0"}));
    b.log.clear();
    b.manager.NotifyObservers();
    EXPECT_EQ(b.log, (Log{"soon:[31]/1", "later:[31]/2"})) << "the fresh observer had nothing to replace";
}

TEST(StagedDelivery, ObserversThatFeedThemselvesAreCut) {
    struct Case {
        bool sameEachTime;
        size_t served;
    } cases[] = {{false, 21}, {true, 7}};
    for (const Case& c : cases) {
        Log log;
        NotificationStagingArea area;
        Watcher greedy("greedy", log);
        SharedPtr<ObserverRef> g = greedy.GetObserverRef(1);
        int next = 0;
        greedy.then = [&](const INotification&) { area.AddNotification(g, Note(1, c.sameEachTime ? 0 : ++next)); };
        area.AddNotification(g, Note(1, 0));
        area.NotifyObservers();
        EXPECT_EQ(log.size(), c.served) << c.sameEachTime;
        greedy.then = nullptr;
        log.clear();
        area.NotifyObservers();
        EXPECT_TRUE(log.empty()) << "the entry after the last serving was dropped";
    }
    // Staged entries go in reference order: priority, then observer id.
    Log log;
    NotificationStagingArea area;
    Watcher a("a", log), b("b", log), c("c", log);
    SharedPtr<ObserverRef> two = a.GetObserverRef(2), oneHigh = c.GetObserverRef(1), oneLow = b.GetObserverRef(1);
    for (SharedPtr<ObserverRef>* ref : {&two, &oneHigh, &oneLow}) area.AddNotification(*ref, Note(1, 1));
    area.NotifyObservers();
    EXPECT_EQ(log, (Log{"b:[1]/1", "c:[1]/1", "a:[1]/2"}));
}

TEST(StagedDelivery, AProxyStagesWhatItReceivesAndAManagerChains) {
    Log log;
    NotificationStagingArea area;
    Watcher target("target", log);
    SharedPtr<ObserverRef> t = target.GetObserverRef(4);
    NotificationStagingAreaObserverProxy proxy(t, area);
    EXPECT_EQ(proxy.GetObserverId(), target.GetObserverId());
    ObserverManager upstream(CXString(WTEXT("upstream"))), downstream(CXString(WTEXT("downstream")));
    SharedPtr<ObserverRef> p = proxy.GetObserverRef(0), d = downstream.GetObserverRef(0);
    downstream.RegisterObserver(p, Subject(5));
    upstream.RegisterObserver(d, Subject(5));
    NotificationBundle both;
    both.AddNotification(Note(5, 1));
    both.AddNotification(Note(5, 2));
    upstream.SendNotification(Note(5, 3), Subject(5), false);
    downstream.ProcessNotification(both, 0);
    EXPECT_TRUE(log.empty());
    area.NotifyObservers();
    EXPECT_EQ(log, (Log{"target:[1,2,3]/4"}));
}

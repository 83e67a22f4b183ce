// Bundles, the staging area, the staging proxy and the bundling manager.
#include "NotificationBundle.h"

#include "ZantoException.h"

namespace {

// Delivery guards of NotifyObservers: consecutive deliveries to one reference, and of equal
// bundles to it.
const int kMostRepeats = 20;
const int kMostSameContents = 6;

}  // namespace

NotificationBundleIterator::NotificationBundleIterator(Set& set, Set::iterator position)
    : m_set(&set), m_position(position) {}
NotificationBundleIterator::NotificationBundleIterator(const NotificationBundleIterator& other) = default;
NotificationBundleIterator& NotificationBundleIterator::operator=(const NotificationBundleIterator& other) = default;
NotificationBundleIterator::~NotificationBundleIterator() = default;

bool NotificationBundleIterator::MoreNotifications() const { return m_position != m_set->end(); }

const Notification& NotificationBundleIterator::GetNext() {
    if (m_position == m_set->end())
        ZantoThrow<ExceptionIteratorOutOfBounds>("ExceptionIteratorOutOfBounds", CXString(), __FILE__, 57,
                                                 "NotificationBundleIterator::GetNext");
    const Notification& current = **m_position;
    ++m_position;
    return current;
}

void NotificationBundleIterator::Discard() {
    if (m_position == m_set->end())
        ZantoThrow<ExceptionIteratorOutOfBounds>("ExceptionIteratorOutOfBounds", CXString(), __FILE__, 72,
                                                 "NotificationBundleIterator::Discard");
    m_set->erase(m_position);
    m_position = m_set->end();
}

void NotificationBundleIterator::Dump() const {}

NotificationBundle::NotificationBundle() = default;
NotificationBundle::NotificationBundle(const NotificationBundle& other)
    : INotification(other), m_notifications(other.m_notifications) {}
NotificationBundle& NotificationBundle::operator=(const NotificationBundle& other) {
    if (this != &other) m_notifications = other.m_notifications;
    return *this;
}
NotificationBundle::~NotificationBundle() = default;

void NotificationBundle::AddNotification(const Notification& notification) {
    std::unique_ptr<INotification> copy = notification.Clone();
    auto* clone = dynamic_cast<Notification*>(copy.get());
    if (clone == nullptr) return;
    copy.release();
    m_notifications.insert(SharedPtr<Notification>(clone, true));
}

unsigned NotificationBundle::GetNumberOfNotifications() const { return unsigned(m_notifications.size()); }

NotificationBundleIterator NotificationBundle::GetIterator() {
    return NotificationBundleIterator(m_notifications, m_notifications.begin());
}

NotificationBundleIterator NotificationBundle::GetIterator() const {
    return NotificationBundleIterator(m_notifications, m_notifications.begin());
}

bool NotificationBundle::IsEqual(const INotification& other) const {
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&other);
    if (bundle == nullptr || bundle->m_notifications.size() != m_notifications.size()) return false;
    for (auto a = m_notifications.begin(), b = bundle->m_notifications.begin(); a != m_notifications.end(); ++a, ++b)
        if (!(*a)->IsEqual(**b)) return false;
    return true;
}

bool NotificationBundle::LessThan(const INotification& other) const {
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&other);
    if (bundle == nullptr) return m_notifications.empty() || (*m_notifications.begin())->LessThan(other);
    auto a = m_notifications.begin();
    auto b = bundle->m_notifications.begin();
    for (; a != m_notifications.end() && b != bundle->m_notifications.end(); ++a, ++b)
        if ((*a)->LessThan(**b)) return true;
    return a == m_notifications.end() && b != bundle->m_notifications.end();
}

std::unique_ptr<INotification> NotificationBundle::Clone() const { return std::make_unique<NotificationBundle>(*this); }
void NotificationBundle::Dump(bool) const {}

NotificationStagingArea::NotificationStagingArea() : m_replacing(false) {}
NotificationStagingArea::~NotificationStagingArea() = default;

void NotificationStagingArea::AddNotification(SharedPtr<ObserverRef>& ref, const Notification& notification) {
    if (m_replacing && m_replaced.find(ref) == m_replaced.end()) return;
    auto entry = m_staged.find(ref);
    if (entry == m_staged.end()) entry = m_staged.emplace(ref, SharedPtr<NotificationBundle>(new NotificationBundle, true)).first;
    try {
        entry->second->AddNotification(notification);
    } catch (...) {
        notification.Dump(true);
    }
}

void NotificationStagingArea::RevokeOrReplaceNotificationHelper(const Notification& notification, bool replace) {
    for (auto& entry : m_staged) {
        bool discarded = false;
        NotificationBundleIterator walk = entry.second->GetIterator();
        while (walk.MoreNotifications()) {
            NotificationBundleIterator here = walk;
            const Notification& staged = walk.GetNext();
            if (staged.Matches(notification)) {
                here.Discard();
                discarded = true;
            }
        }
        if (discarded && replace) m_replaced.insert(entry.first);
    }
}

void NotificationStagingArea::BeginNotificationReplacement(const Notification& earlier) {
    m_replacing = true;
    RevokeOrReplaceNotificationHelper(earlier, true);
}

void NotificationStagingArea::EndNotificationReplacement() {
    m_replaced.clear();
    m_replacing = false;
}

void NotificationStagingArea::RevokeNotification(const Notification& notification) {
    RevokeOrReplaceNotificationHelper(notification, false);
}

void NotificationStagingArea::NotifyObservers() {
    int repeats = 0, sameContents = 0;
    bool delivered = false;
    SharedPtr<ObserverRef> lastRef;
    SharedPtr<NotificationBundle> lastBundle;
    while (!m_staged.empty()) {
        auto first = m_staged.begin();
        SharedPtr<ObserverRef> ref = first->first;
        SharedPtr<NotificationBundle> bundle = first->second;
        if (delivered) {
            if (*ref == *lastRef) {
                if (++repeats > kMostRepeats) {
                    m_staged.erase(first);
                    continue;
                }
                if (bundle->IsEqual(*lastBundle)) {
                    if (++sameContents > kMostSameContents) {
                        m_staged.erase(first);
                        continue;
                    }
                } else {
                    sameContents = 0;
                }
            } else {
                repeats = 0;
            }
        }
        if (!m_inProgress.empty() && !(ref < *m_inProgress.begin())) return;
        m_staged.erase(first);
        m_inProgress.insert(ref);
        // Whatever leaves the observer, the reference is no longer being served.
        struct Served {
            std::set<SharedPtr<ObserverRef>>& inProgress;
            SharedPtr<ObserverRef>& ref;
            ~Served() { inProgress.erase(ref); }
        } served{m_inProgress, ref};
        try {
            ref->ProcessNotification(*bundle, 0);
        } catch (const std::exception&) {
            throw;
        } catch (...) {
        }
        lastRef = ref;
        lastBundle = bundle;
        delivered = true;
    }
}

void NotificationStagingArea::RemoveObserver(SharedPtr<ObserverRef>& ref) { m_staged.erase(ref); }
void NotificationStagingArea::Dump(bool) const {}

NotificationStagingAreaObserverProxy::NotificationStagingAreaObserverProxy(SharedPtr<ObserverRef>& ref,
                                                                           NotificationStagingArea& area)
    : m_ref(ref), m_area(area) {}

NotificationStagingAreaObserverProxy::~NotificationStagingAreaObserverProxy() = default;

unsigned NotificationStagingAreaObserverProxy::GetObserverId() const { return m_ref->GetObserverId(); }

void NotificationStagingAreaObserverProxy::ProcessNotification(const INotification& notification, unsigned) {
    if (const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification)) {
        NotificationBundleIterator it = bundle->GetIterator();
        while (it.MoreNotifications()) m_area.AddNotification(m_ref, it.GetNext());
        return;
    }
    if (const auto* single = dynamic_cast<const Notification*>(&notification)) m_area.AddNotification(m_ref, *single);
}

CXString NotificationStagingAreaObserverProxy::GetObserverClassNameHeirarchy() const {
    return IObserver::GetObserverClassNameHeirarchy() + WTEXT(" -> ") + m_ref->GetDumpDisplayString(false);
}

ObserverManagerWithNotificationBundling::ObserverManagerWithNotificationBundling(const CXString& name)
    : ObserverManager(name), m_disableCount(0) {}

ObserverManagerWithNotificationBundling::~ObserverManagerWithNotificationBundling() = default;

void ObserverManagerWithNotificationBundling::AddNotification(const Notification& notification,
                                                              const IObserverSubject& subject) {
    SendNotification(notification, subject, false);
}

void ObserverManagerWithNotificationBundling::ReplaceNotification(const Notification& earlier,
                                                                  const Notification& replacement) {
    m_area.BeginNotificationReplacement(earlier);
    try {
        SendNotification(replacement, replacement.GetSubject(), false);
    } catch (...) {
        m_area.EndNotificationReplacement();
        throw;
    }
    m_area.EndNotificationReplacement();
}

void ObserverManagerWithNotificationBundling::RevokeNotification(const Notification& notification) {
    m_area.RevokeNotification(notification);
}

void ObserverManagerWithNotificationBundling::NotifyObservers() {
    if (m_disableCount == 0) m_area.NotifyObservers();
}

void ObserverManagerWithNotificationBundling::DisableObserverNotification() { ++m_disableCount; }

void ObserverManagerWithNotificationBundling::EnableObserverNotification() {
    if (m_disableCount == 0) return;  // an enable without its disable changes nothing
    if (--m_disableCount == 0) NotifyObservers();
}

void ObserverManagerWithNotificationBundling::DeliverNotification(SharedPtr<ObserverRef>& ref,
                                                                  const Notification& notification) {
    if (ref->GetObserverPriority() != 0)
        m_area.AddNotification(ref, notification);
    else
        ref->ProcessNotification(notification, 0);
}

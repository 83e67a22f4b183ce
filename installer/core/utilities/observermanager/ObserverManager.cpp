// Notifications, subjects, observers and their references, and ObserverManager.
#include "ObserverManager.h"

#include <typeinfo>
#include <vector>

#include "NotificationBundle.h"
#include "ZantoUtilities.h"

namespace {

// The run-time class of an object as the platform's type information names it.
CXString className(const std::type_info& type) {
    CXString name;
    for (const char* c = type.name(); *c; ++c) name += WCHAR(static_cast<unsigned char>(*c));
    return name;
}

}  // namespace

INotification::INotification() = default;
INotification::INotification(const INotification&) {}
INotification& INotification::operator=(const INotification&) { return *this; }
INotification::~INotification() = default;
void INotification::Dump(bool) const {}

Notification::Notification() = default;
Notification::Notification(const Notification& other) : INotification(other) {}
Notification& Notification::operator=(const Notification&) { return *this; }
Notification::~Notification() = default;

IObserverSubject::IObserverSubject(IObserverSubjectEnum type, bool hasWildcards)
    : m_type(type), m_hasWildcards(hasWildcards) {}
IObserverSubject::IObserverSubject(const IObserverSubject& other)
    : m_type(other.m_type), m_hasWildcards(other.m_hasWildcards) {}
IObserverSubject& IObserverSubject::operator=(const IObserverSubject& other) {
    m_hasWildcards = other.m_hasWildcards;
    return *this;
}
IObserverSubject::~IObserverSubject() = default;

bool IObserverSubject::HasWildcards() const { return m_hasWildcards; }
void IObserverSubject::SetHasWildcards(bool hasWildcards) { m_hasWildcards = hasWildcards; }
IObserverSubjectEnum IObserverSubject::GetIObserverSubjectType() const { return m_type; }

CXString IObserverSubject::GetDebugDisplayString(IObserverSubjectEnum type) {
    switch (type) {
        case IOSET_EVENT: return CXString(WTEXT("IOSET_EVENT"));
        case IOSET_FEATURECHANGE: return CXString(WTEXT("IOSET_FEATURECHANGE"));
        default: return CXString(WTEXT("UNKNOWN!"));
    }
}

CXString IObserverSubject::GetTypeDebugDisplayString() const { return GetDebugDisplayString(m_type); }

CXString IObserverSubject::GetDumpDisplayString(bool) const {
    const CXString type = GetTypeDebugDisplayString(), name = className(typeid(*this));
    return ZantoUtilities::formatString(WTEXT("IObserverSubject(%s) %s"), static_cast<const WCHAR*>(type),
                                        static_cast<const WCHAR*>(name));
}

ObserverRef::ObserverRef(IObserver* observer, unsigned priority)
    : m_observer(observer), m_owns(false), m_observerId(0), m_exists(true), m_priority(priority) {}

ObserverRef::~ObserverRef() {
    if (m_exists && m_owns && m_observer != nullptr) {
        try {
            delete m_observer;
        } catch (...) {
            // A destructor that throws loses only its own object.
        }
        m_observer = nullptr;
    }
}

bool ObserverRef::DoesObserverExist() const { return m_exists; }
void ObserverRef::TakeOwnership() { m_owns = true; }
unsigned ObserverRef::GetObserverId() const { return m_observerId; }
unsigned ObserverRef::GetObserverPriority() const { return m_priority; }

void ObserverRef::ObserverBeingDestroyed() {
    m_observer = nullptr;
    m_exists = false;
}

void ObserverRef::ProcessNotification(const INotification& notification, unsigned) {
    Dump(true);
    if (m_exists && m_observer != nullptr) m_observer->ProcessNotification(notification, m_priority);
}

CXString ObserverRef::GetDumpDisplayString(bool) const { return CXString(); }
void ObserverRef::Dump(bool) const {}

bool ObserverRef::operator<(const ObserverRef& other) const {
    if (m_priority != other.m_priority) return m_priority < other.m_priority;
    return m_observerId < other.m_observerId;
}

bool ObserverRef::operator==(const ObserverRef& other) const {
    return m_priority == other.m_priority && m_observerId == other.m_observerId;
}

unsigned IObserver::s_uiLastObserverId = 0;

IObserver::IObserver() : m_observerId(s_uiLastObserverId++) {}
IObserver::IObserver(const IObserver&) : m_observerId(s_uiLastObserverId++) {}
IObserver& IObserver::operator=(const IObserver&) { return *this; }

IObserver::~IObserver() {
    for (const SharedPtr<ObserverRef>& ref : m_references) ref->ObserverBeingDestroyed();
}

unsigned IObserver::GetObserverId() const { return m_observerId; }

CXString IObserver::GetObserverClassNameHeirarchy() const {
    const CXString name = className(typeid(*this));
    return ZantoUtilities::formatString(WTEXT("IObserver %s"), static_cast<const WCHAR*>(name));
}

CXString IObserver::GetDumpDisplayString(bool) const { return GetObserverClassNameHeirarchy(); }
void IObserver::Dump(bool) const {}

SharedPtr<ObserverRef> IObserver::GetObserverRef(unsigned priority) {
    SharedPtr<ObserverRef> ref(new ObserverRef(this, priority), true);
    ref->m_observerId = GetObserverId();
    m_references.insert(ref);
    return ref;
}

ObserverManager::ObserverManager(const CXString& name)
    : m_depth(0), m_removalPending(false), m_lock(name), m_readResource(m_lock, name) {}

ObserverManager::~ObserverManager() = default;

void ObserverManager::RegisterObserver(SharedPtr<ObserverRef>& ref, const IObserverSubject& subject) {
    OwnedCriticalResource held(m_lock, CXString(WTEXT("ObserverManager::RegisterObserver")), __LINE__);
    SubjectMap& map = subject.HasWildcards() ? m_wildcard : m_exact;
    SharedPtr<IObserverSubject> key(subject.Clone().release(), true);
    auto entry = map.find(key);
    if (entry == map.end()) entry = map.emplace(key, SharedPtr<Registrations>(new Registrations, true)).first;
    entry->second->insert(Registration{ref, false});
}

void ObserverManager::UnregisterObserver(SharedPtr<ObserverRef>& ref, const IObserverSubject& subject) {
    OwnedCriticalResource held(m_lock, CXString(WTEXT("ObserverManager::UnregisterObserver")), __LINE__);
    SubjectMap& map = subject.HasWildcards() ? m_wildcard : m_exact;
    SharedPtr<IObserverSubject> key(const_cast<IObserverSubject*>(&subject), false);
    auto entry = map.find(key);
    if (entry == map.end()) return;
    Registrations& set = *entry->second;
    auto found = set.find(Registration{ref, false});
    if (found == set.end()) return;
    if (m_depth.load() != 0) {
        found->flagged = true;
        m_removalPending = true;
        return;
    }
    set.erase(found);
    if (set.empty()) map.erase(entry);
}

void ObserverManager::endSend(bool exclusive) {
    // Removals wait for the outermost send that holds the lock alone, so that no reader walks
    // the maps while they change.
    if (--m_depth == 0 && exclusive && m_removalPending.exchange(false)) {
        processObserversFlaggedForRemoval(m_exact);
        processObserversFlaggedForRemoval(m_wildcard);
    }
}

void ObserverManager::SendNotification(const Notification& notification, const IObserverSubject& subject,
                                       bool readOnly) {
    std::unique_ptr<OwnedReadOnlyResource> reading;
    std::unique_ptr<OwnedCriticalResource> writing;
    if (readOnly)
        reading = std::make_unique<OwnedReadOnlyResource>(m_readResource, CXString(WTEXT("ObserverManager::SendNotification")), __LINE__);
    else
        writing = std::make_unique<OwnedCriticalResource>(m_lock, CXString(WTEXT("ObserverManager::SendNotification")), __LINE__);
    ++m_depth;
    // The depth goes back however the send ends, a standard exception from an observer included.
    struct Depth {
        ObserverManager& manager;
        bool exclusive;
        ~Depth() { manager.endSend(exclusive); }
    } depth{*this, !readOnly};
    for (auto& entry : m_exact)
        if (subject.IsEqual(*entry.first)) sendNotificationHelper(notification, subject, entry);
    for (auto& entry : m_wildcard)
        if (subject.Matches(*entry.first)) sendNotificationHelper(notification, subject, entry);
}

void ObserverManager::sendNotificationHelper(const Notification& notification, const IObserverSubject& subject,
                                             SubjectMap::value_type& entry) {
    subject.Dump(false);
    entry.first->Dump(false);
    std::unique_ptr<INotification> copy = notification.Clone();
    auto* clone = dynamic_cast<Notification*>(copy.get());
    if (clone == nullptr) return;
    clone->SetSubject(*entry.first);
    SharedPtr<Registrations> registrations = entry.second;
    for (auto it = registrations->begin(); it != registrations->end(); ++it) {
        if (it->flagged) continue;
        SharedPtr<ObserverRef> ref = it->ref;
        try {
            DeliverNotification(ref, *clone);
        } catch (const std::exception&) {
            throw;
        } catch (...) {
            // An observer that fails so is no longer served for this subject.
            UnregisterObserver(ref, *entry.first);
        }
    }
}

void ObserverManager::processObserversFlaggedForRemoval(SubjectMap& map) {
    for (auto entry = map.begin(); entry != map.end();) {
        Registrations& set = *entry->second;
        for (auto it = set.begin(); it != set.end();) {
            if (it->flagged || !it->ref->DoesObserverExist())
                it = set.erase(it);
            else
                ++it;
        }
        if (set.empty())
            entry = map.erase(entry);
        else
            ++entry;
    }
}

bool ObserverManager::HasObservers() const {
    OwnedReadOnlyResource held(m_readResource, CXString(WTEXT("ObserverManager::HasObservers")), __LINE__);
    return !m_exact.empty() && !m_wildcard.empty();
}

void ObserverManager::ProcessNotification(const INotification& notification, unsigned) {
    OwnedCriticalResource held(m_lock, CXString(WTEXT("ObserverManager::ProcessNotification")), __LINE__);
    if (const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification)) {
        NotificationBundleIterator it = bundle->GetIterator();
        while (it.MoreNotifications()) {
            const Notification& n = it.GetNext();
            SendNotification(n, n.GetSubject(), false);
        }
        return;
    }
    if (const auto* single = dynamic_cast<const Notification*>(&notification))
        SendNotification(*single, single->GetSubject(), false);
}

void ObserverManager::DeliverNotification(SharedPtr<ObserverRef>& ref, const Notification& notification) {
    ref->ProcessNotification(notification, 0);
}

void ObserverManager::DumpHelper(const SubjectMap&) const {}

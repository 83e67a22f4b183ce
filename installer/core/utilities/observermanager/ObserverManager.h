// The installer library's publish and subscribe: notifications about subjects, observers that
// hand out references of a priority, and ObserverManager, which delivers what a sender sends for
// a subject to the references registered for an equal subject or for a wildcard subject it
// falls under. A manager is an observer too, so managers chain.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <set>

#include "CXString.h"
#include "CriticalResource.h"
#include "SharedPtr.h"

enum IObserverSubjectEnum : unsigned char {
    IOSET_EVENT = 1,
    IOSET_FEATURECHANGE = 2,
};

class IObserverSubject;

class SETUPCORE_API INotification {
public:
    virtual ~INotification();
    virtual bool IsEqual(const INotification& other) const = 0;
    // A strict order: the order of every collection of notifications.
    virtual bool LessThan(const INotification& other) const = 0;
    virtual std::unique_ptr<INotification> Clone() const = 0;
    virtual void Dump(bool verbose) const;
    bool operator==(const INotification& other) const { return IsEqual(other); }
    bool operator<(const INotification& other) const { return LessThan(other); }

protected:
    INotification();
    INotification(const INotification& other);
    INotification& operator=(const INotification& other);
};

class SETUPCORE_API Notification : public INotification {
public:
    ~Notification() override;
    virtual const IObserverSubject& GetSubject() const = 0;
    virtual void SetSubject(const IObserverSubject& subject) = 0;
    // Whether this earlier notification is revoked or replaced by other.
    virtual bool Matches(const Notification& other) const = 0;

protected:
    Notification();
    Notification(const Notification& other);
    Notification& operator=(const Notification& other);
};

class SETUPCORE_API IObserverSubject {
public:
    virtual ~IObserverSubject();
    virtual bool IsEqual(const IObserverSubject& other) const = 0;
    // Whether this subject falls under the wildcard subject.
    virtual bool Matches(const IObserverSubject& wildcard) const = 0;
    virtual bool LessThan(const IObserverSubject& other) const = 0;
    virtual std::unique_ptr<IObserverSubject> Clone() const = 0;
    virtual CXString GetDumpDisplayString(bool verbose) const;
    virtual void Dump(bool verbose) const = 0;
    // What a subject says of itself in diagnostics, and whether it names anything at all.
    virtual CXString GetSubjectName() const = 0;
    virtual bool IsValidSubject() const = 0;

    bool HasWildcards() const;
    IObserverSubjectEnum GetIObserverSubjectType() const;
    bool operator==(const IObserverSubject& other) const { return IsEqual(other); }
    bool operator<(const IObserverSubject& other) const { return LessThan(other); }
    // "IOSET_EVENT", "IOSET_FEATURECHANGE", "UNKNOWN!" for any other type.
    static CXString GetDebugDisplayString(IObserverSubjectEnum type);
    CXString GetTypeDebugDisplayString() const;

protected:
    IObserverSubject(IObserverSubjectEnum type, bool hasWildcards);
    IObserverSubject(const IObserverSubject& other);
    // The type stays: only the wildcard flag is copied.
    IObserverSubject& operator=(const IObserverSubject& other);
    void SetHasWildcards(bool hasWildcards);

private:
    IObserverSubjectEnum m_type;
    bool m_hasWildcards;
};

class IObserver;

// The handle through which managers reach an observer, with a priority of its own: lower
// priorities come first, then lower observer ids.
class SETUPCORE_API ObserverRef final {
public:
    ~ObserverRef();
    ObserverRef(const ObserverRef&) = delete;
    ObserverRef& operator=(const ObserverRef&) = delete;

    bool DoesObserverExist() const;
    // The reference deletes the observer when it goes.
    void TakeOwnership();
    unsigned GetObserverId() const;
    unsigned GetObserverPriority() const;
    void ObserverBeingDestroyed();
    // Hands the notification to the observer with this reference's priority.
    virtual void ProcessNotification(const INotification& notification, unsigned priority);
    virtual CXString GetDumpDisplayString(bool verbose) const;
    virtual void Dump(bool verbose) const;
    bool operator<(const ObserverRef& other) const;
    bool operator==(const ObserverRef& other) const;

private:
    friend class IObserver;
    ObserverRef(IObserver* observer, unsigned priority);

    IObserver* m_observer;
    bool m_owns;
    unsigned m_observerId;
    bool m_exists;
    unsigned m_priority;
};

class SETUPCORE_API IObserver {
public:
    IObserver();
    virtual ~IObserver();
    virtual unsigned GetObserverId() const;
    virtual void ProcessNotification(const INotification& notification, unsigned priority) = 0;
    // "IObserver " and the object's run-time class.
    virtual CXString GetObserverClassNameHeirarchy() const;
    virtual CXString GetDumpDisplayString(bool verbose) const;
    virtual void Dump(bool verbose) const;
    // A new reference of that priority on every call.
    SharedPtr<ObserverRef> GetObserverRef(unsigned priority);

    static unsigned s_uiLastObserverId;

protected:
    // A new observer with a new id; nothing is shared with the one copied.
    IObserver(const IObserver& other);
    IObserver& operator=(const IObserver& other);

private:
    std::set<SharedPtr<ObserverRef>> m_references;
    unsigned m_observerId;
};

class SETUPCORE_API ObserverManager : public IObserver {
public:
    explicit ObserverManager(const CXString& name);
    ~ObserverManager() override;
    ObserverManager(const ObserverManager&) = delete;
    ObserverManager& operator=(const ObserverManager&) = delete;

    void RegisterObserver(SharedPtr<ObserverRef>& ref, const IObserverSubject& subject);
    // During a send the reference is only flagged; it goes when the outermost send ends.
    void UnregisterObserver(SharedPtr<ObserverRef>& ref, const IObserverSubject& subject);
    void SendNotification(const Notification& notification, const IObserverSubject& subject, bool readOnly);
    // True only when both exact and wildcard subjects have registrations.
    bool HasObservers() const;
    // A notification (or each of a bundle's) sent again for its own subject.
    void ProcessNotification(const INotification& notification, unsigned priority) override;

protected:
    virtual void DeliverNotification(SharedPtr<ObserverRef>& ref, const Notification& notification);

private:
    struct Registration {
        SharedPtr<ObserverRef> ref;
        mutable bool flagged;
        bool operator<(const Registration& other) const {
            if (ref < other.ref) return true;
            if (other.ref < ref) return false;
            return !flagged && other.flagged;
        }
    };
    using Registrations = std::set<Registration>;
    using SubjectMap = std::map<SharedPtr<IObserverSubject>, SharedPtr<Registrations>>;

    void sendNotificationHelper(const Notification& notification, const IObserverSubject& subject,
                                SubjectMap::value_type& entry);
    void processObserversFlaggedForRemoval(SubjectMap& map);
    void endSend(bool exclusive);
    virtual void DumpHelper(const SubjectMap& map) const;

    SubjectMap m_exact;
    SubjectMap m_wildcard;
    std::atomic<int> m_depth;
    std::atomic<bool> m_removalPending;
    mutable CriticalResource m_lock;
    mutable ReadOnlyResource m_readResource;
};

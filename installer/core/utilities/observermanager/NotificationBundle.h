// Notifications gathered and delivered later: NotificationBundle holds notifications without
// duplicates, NotificationStagingArea keeps a bundle per observer reference and serves them in
// reference order with guards against observers that keep feeding themselves, and
// ObserverManagerWithNotificationBundling stages what goes to references of non-zero priority.
#pragma once

#include "ObserverManager.h"

class NotificationBundle;

class SETUPCORE_API NotificationBundleIterator {
public:
    using Set = std::set<SharedPtr<Notification>>;
    NotificationBundleIterator(const NotificationBundleIterator& other);
    NotificationBundleIterator& operator=(const NotificationBundleIterator& other);
    virtual ~NotificationBundleIterator();

    bool MoreNotifications() const;
    // ExceptionIteratorOutOfBounds at the end.
    const Notification& GetNext();
    // Removes the notification at the position and moves to the end; ExceptionIteratorOutOfBounds
    // at the end.
    void Discard();
    virtual void Dump() const;

private:
    friend class NotificationBundle;
    NotificationBundleIterator(Set& set, Set::iterator position);

    Set* m_set;
    Set::iterator m_position;
};

class SETUPCORE_API NotificationBundle : public INotification {
public:
    NotificationBundle();
    NotificationBundle(const NotificationBundle& other);
    NotificationBundle& operator=(const NotificationBundle& other);
    ~NotificationBundle() override;

    // A notification equal to one held (by the order) is dropped.
    void AddNotification(const Notification& notification);
    unsigned GetNumberOfNotifications() const;
    NotificationBundleIterator GetIterator();
    NotificationBundleIterator GetIterator() const;
    bool IsEqual(const INotification& other) const override;
    bool LessThan(const INotification& other) const override;
    std::unique_ptr<INotification> Clone() const override;
    void Dump(bool verbose) const override;

private:
    mutable NotificationBundleIterator::Set m_notifications;
};

class SETUPCORE_API NotificationStagingArea {
public:
    NotificationStagingArea();
    ~NotificationStagingArea();

    void AddNotification(SharedPtr<ObserverRef>& ref, const Notification& notification);
    void BeginNotificationReplacement(const Notification& earlier);
    void EndNotificationReplacement();
    void RevokeNotification(const Notification& notification);
    // Serves the staged bundles in reference order: at most 21 in a row to one reference, at
    // most 7 equal ones in a row.
    void NotifyObservers();
    void RemoveObserver(SharedPtr<ObserverRef>& ref);
    void Dump(bool verbose) const;

private:
    NotificationStagingArea(const NotificationStagingArea&);
    NotificationStagingArea& operator=(const NotificationStagingArea&);
    void RevokeOrReplaceNotificationHelper(const Notification& notification, bool replace);

    std::map<SharedPtr<ObserverRef>, SharedPtr<NotificationBundle>> m_staged;
    std::set<SharedPtr<ObserverRef>> m_inProgress;
    std::set<SharedPtr<ObserverRef>> m_replaced;
    bool m_replacing;
};

class SETUPCORE_API NotificationStagingAreaObserverProxy : public IObserver {
public:
    NotificationStagingAreaObserverProxy(SharedPtr<ObserverRef>& ref, NotificationStagingArea& area);
    ~NotificationStagingAreaObserverProxy() override;
    unsigned GetObserverId() const override;
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CXString GetObserverClassNameHeirarchy() const override;

private:
    NotificationStagingAreaObserverProxy(const NotificationStagingAreaObserverProxy&);

    SharedPtr<ObserverRef> m_ref;
    NotificationStagingArea& m_area;
};

class SETUPCORE_API ObserverManagerWithNotificationBundling : public ObserverManager {
public:
    explicit ObserverManagerWithNotificationBundling(const CXString& name);
    ~ObserverManagerWithNotificationBundling() override;

    virtual void AddNotification(const Notification& notification, const IObserverSubject& subject);
    // Those that had a staged notification matching earlier get the replacement staged instead.
    virtual void ReplaceNotification(const Notification& earlier, const Notification& replacement);
    virtual void RevokeNotification(const Notification& notification);
    virtual void NotifyObservers();
    void DisableObserverNotification();
    // Delivers what is staged once every disable is paired.
    void EnableObserverNotification();

protected:
    void DeliverNotification(SharedPtr<ObserverRef>& ref, const Notification& notification) override;

private:
    NotificationStagingArea m_area;
    unsigned m_disableCount;
};

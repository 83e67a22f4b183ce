// CriticalResource and its scoped holders: nesting on one thread, exclusion of others, and read
// scopes that share one acquisition.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "CriticalResource.h"
#include "ImpersonationTokens.h"

namespace {

// A thread that takes the lock as soon as it can and tells when it has.
class Contender {
public:
    explicit Contender(CriticalResource& lock)
        : m_thread([this, &lock] {
              m_started = true;
              lock.acquireOwnership();
              m_took = true;
              lock.releaseOwnership();
          }) {
        while (!m_started) std::this_thread::yield();
    }
    ~Contender() { m_thread.join(); }
    // Still waiting after a moment in which a free lock would have been taken.
    bool waiting() {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return !m_took;
    }
    void finish() {
        m_thread.join();
        m_thread = std::thread([] {});
    }
    bool took() const { return m_took; }

private:
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_took{false};
    std::thread m_thread;
};

TEST(Locks, ScopesNestOnOneThreadAndExcludeOthers) {
    CriticalResource lock(WTEXT("test lock"));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(static_cast<const WCHAR*>(lock.getDebugDisplayName()))),
              u"test lock");
    std::atomic<int> stage{0};
    std::thread second;
    {
        OwnedCriticalResource outer(lock, WTEXT("locks_test.cpp"), __LINE__);
        {
            OwnedCriticalResource inner(lock, WTEXT("locks_test.cpp"), __LINE__);
            second = std::thread([&] {
                stage = 1;
                OwnedCriticalResource waiting(lock, WTEXT("locks_test.cpp"), __LINE__);
                stage = 2;
            });
            while (stage == 0) std::this_thread::yield();
        }
        // The inner scope has ended; the outer one still holds the lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(stage, 1);
    }
    second.join();
    EXPECT_EQ(stage, 2);
}

TEST(Locks, ReadScopesShareOneAcquisition) {
    CriticalResource guarded(WTEXT("guarded"));
    ReadOnlyResource reads(guarded, WTEXT("reads"));
    std::unique_ptr<Contender> other;
    {
        OwnedReadOnlyResource outer(reads, WTEXT("locks_test.cpp"), __LINE__);
        {
            OwnedReadOnlyResource inner(reads, WTEXT("locks_test.cpp"), __LINE__);
            other = std::make_unique<Contender>(guarded);
            EXPECT_TRUE(other->waiting());
        }
        EXPECT_TRUE(other->waiting());  // the outer scope keeps it
    }
    // Taken once, released once: the other thread gets it now.
    other->finish();
    EXPECT_TRUE(other->took());
}

TEST(Locks, DestroyingAReadResourceWithAnOpenScopeReleasesTheLock) {
    CriticalResource guarded(WTEXT("guarded"));
    std::unique_ptr<Contender> other;
    {
        ReadOnlyResource reads(guarded, WTEXT("reads"));
        reads.acquireOwnership();
        reads.acquireOwnership();
        other = std::make_unique<Contender>(guarded);
        EXPECT_TRUE(other->waiting());
    }
    other->finish();
    EXPECT_TRUE(other->took());
}

TEST(Locks, TheLibrarysNamedLocks) {
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(
                  static_cast<const WCHAR*>(OwnedCriticalResource::m_scOwnedCriticalResourceResource.getDebugDisplayName()))),
              u"OwnedCriticalResource");
}

}  // namespace

namespace {

// True while the calling thread impersonates.
bool impersonating() {
    HANDLE token = nullptr;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) return false;
    CloseHandle(token);
    return true;
}

TEST(ThreadTokenManager, SavesTheImpersonationForAnyThread) {
    {
        ThreadTokenManager none;
        EXPECT_FALSE(none.SetThreadToken());
    }
    ASSERT_TRUE(ImpersonateSelf(SecurityImpersonation));
    ThreadTokenManager saved;
    ASSERT_TRUE(RevertToSelf());
    EXPECT_FALSE(impersonating());
    bool taken = false;
    std::thread other([&] { taken = saved.SetThreadToken() && impersonating(); });
    other.join();
    EXPECT_TRUE(taken);
    EXPECT_FALSE(impersonating());
    EXPECT_TRUE(saved.SetThreadToken());
    EXPECT_TRUE(impersonating());
    RevertToSelf();
}

TEST(RevertToPrinterSelfWrapper, ActsAsItselfForAScope) {
    ASSERT_TRUE(ImpersonateSelf(SecurityImpersonation));
    {
        RevertToPrinterSelfWrapper wrapper;
        // Outside the spooler the scope changes nothing.
        EXPECT_FALSE(wrapper.RemoveImpersonationTokenOnlyIfInSpooler());
        EXPECT_TRUE(impersonating());
        EXPECT_FALSE(wrapper.RestoreImpersonationToken());
        ASSERT_TRUE(wrapper.RemoveImpersonationToken());
        EXPECT_FALSE(impersonating());
        // A second removal keeps the first token.
        EXPECT_FALSE(wrapper.RemoveImpersonationToken());
    }
    EXPECT_TRUE(impersonating());
    {
        RevertToPrinterSelfWrapper wrapper;
        ASSERT_TRUE(wrapper.RemoveImpersonationToken());
        EXPECT_TRUE(wrapper.RestoreImpersonationToken());
        EXPECT_TRUE(impersonating());
        EXPECT_FALSE(wrapper.RestoreImpersonationToken());
    }
    ASSERT_TRUE(RevertToSelf());
    RevertToPrinterSelfWrapper idle;
    EXPECT_FALSE(idle.RemoveImpersonationToken());
}

}  // namespace

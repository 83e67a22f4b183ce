// What a test asks of the port-address resolver stand-in loaded in its own process, bound with
// GetProcAddress from the module devconfig loaded (the same one, by its path).
#pragma once

extern "C" {
// The calls into the resolver so far, and whether two of them were ever inside it at once.
typedef long (*PortResolverCallsFn)();
typedef int (*PortResolverOverlappedFn)();
// While held, WaitForRunningThreads does not return (its thread keeps running); 0 releases it.
typedef void (*PortResolverHoldThreadsFn)(int hold);
// Forgets the counts and the overlap.
typedef void (*PortResolverResetFn)();
}

inline constexpr char kPortResolverCalls[] = "portresolver_testing_calls";
inline constexpr char kPortResolverOverlapped[] = "portresolver_testing_overlapped";
inline constexpr char kPortResolverHoldThreads[] = "portresolver_testing_hold_threads";
inline constexpr char kPortResolverReset[] = "portresolver_testing_reset";

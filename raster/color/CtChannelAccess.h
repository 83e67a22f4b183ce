// Component access that reads the same for byte-aligned arrays and packed 1-bit lines, so the
// channel transformers are written once for every component type.
#pragma once
#include "ColorTransformer.h"

template <class P>
inline auto ct_get(P p, size_t i) {
    return p[i];
}
inline int ct_get(CtConstBitPtr p, size_t i) { return p.get(i); }
template <class P, class V>
inline void ct_set(P p, size_t i, V v) {
    p[i] = v;
}
template <class V>
inline void ct_set(CtBitPtr p, size_t i, V v) {
    p.set(i, static_cast<int>(v));
}

// What the activation-context calls share: reading an assembly manifest into its record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "win/plat_actctx.h"

namespace plat::actctx {

// The identity and dependencies of a manifest's bytes (UTF-8, or UTF-16 with its byte-order
// mark); nullopt when they are not a well-formed assembly manifest: malformed XML, a root other
// than <assembly manifestVersion="1.0">, a dependency without a name or a version, or a version
// that is not four numbers of 0-65535.
std::optional<ActCtxRecord> readManifest(const uint8_t* bytes, size_t size);

}  // namespace plat::actctx

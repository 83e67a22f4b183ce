// The machine values every Windows installation carries, written into a host root's store
// once, when the store is made.
#pragma once

#include "regstore.h"

namespace reg {

// Adds each of the table's values the store's machine hive lacks, inside the caller's writing
// transaction; a value already there, whoever set it, is kept as it is.
void seedMachineValues(Db& db);

}  // namespace reg

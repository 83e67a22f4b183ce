#include "ParallelPrinters.h"

CParallel::~CParallel() = default;
CParallel_NT_2000::~CParallel_NT_2000() = default;

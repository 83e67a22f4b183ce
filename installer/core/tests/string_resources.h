// Ids of the test program's own string resources.
#pragma once

#define kString300 101
#define kString255 102
#define kString256 103
#define kString10 104
#define kStringFormat 105
#define kStringMissing 199

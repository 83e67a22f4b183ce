// Ids of the resource compiler fixture.
#ifndef RCFIXTURE_H
#define RCFIXTURE_H

#define FX_BASE 0x100
#define FX_QUOTE (FX_BASE + 0)
#define FX_ESCAPES (FX_BASE + 1)
#define FX_HEX (FX_BASE + 2)
#define FX_WIDE_HEX (FX_BASE + 3)
#define FX_OCTAL (FX_BASE + 4)
#define FX_UTF8 (FX_BASE + 5)
#define FX_UNKNOWN_ESCAPE (FX_BASE + 6)
#define FX_EXPRESSION ((FX_BASE | 0x8) + 3 - 1)   /* 0x10A */
#define FX_LONG_SUFFIX 0x10BL
#define FX_EMPTY_LINE_COMMENT 0x10C // a comment after a define

// One block of its own with a gap, compared byte for byte.
#define FX_BLOCK_A 0x200
#define FX_BLOCK_C 0x202

// A resource of a numbered type of its own, its data inline.
#define FX_DATA_ID 6
#define FX_DATA_TYPE 260

#endif

// String ids of modtest, one block apart so that each block's language is chosen on its own.
#define IDS_GREETING 1
#define IDS_ENGLISH_ONLY 32
#define IDS_NEUTRAL_TOO 48
#define IDS_GERMAN_ONLY 64

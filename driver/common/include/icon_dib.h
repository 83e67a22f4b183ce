// Option pictures as icons: a description's picture is a packed DIB whose height counts the
// colour image and its 1-bit mask stacked, made into a screen icon (and, for 256 colours, the
// palette to show it with).
#pragma once

#include <windows.h>

#include "ddd_records.h"

// 1 with the icon (and for an 8-bit picture its palette, else null) handed to the caller; 0 for
// a picture that cannot be an icon: a header other than the 40-byte one, more than 32 pixels
// wide or tall, pixels or mask past the image's bytes, or a screen call that fails.
[[nodiscard]] int Icon_FromDib(HINSTANCE instance, const DddImage* image, HICON* icon, HPALETTE* palette);
// A logical palette of the picture's colour table; null without one or on failure.
[[nodiscard]] HPALETTE Palette_FromDib(const DddImage* image);

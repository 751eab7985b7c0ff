#pragma once
// The single-image print: a picture printed alone, centred on one page at its physical screen
// size (or shrunk to the page), with a one-pixel black frame. The printer-setup dialog comes
// first; the picture itself is left unchanged. User-interface thread.

#include "platform/graphics/Bitmap.h"

class QPrinter;
class QWidget;

namespace pixolet {

class TPrintTarget;

// Shows the printer-setup dialog, then prints bitmap (the zooming view's picture).
void PrintBitmap(const TBitmap& bitmap, QWidget* parent);

// Prints bitmap on target as one document, measured against a screen of screenDpiX x screenDpiY.
void PrintBitmapOn(TPrintTarget& target, const TBitmap& bitmap, int screenDpiX, int screenDpiY);

// A printer that writes a PDF file asks for the file's name; false when the user cancels.
bool ChoosePdfFile(QPrinter& printer, QWidget* parent);

}  // namespace pixolet

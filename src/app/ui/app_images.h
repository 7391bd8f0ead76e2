// src/app/ui/app_images.h: the program's own pictures, drawn in code: its icon and the tree's bitmaps.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace vexa {

/// Bitmap numbers of the tree's pictures.
inline constexpr int kBitmapBranchHead = 2;
inline constexpr int kBitmapGeneral = 3;
inline constexpr int kBitmapRfSource = 4;
inline constexpr int kBitmapTapeSource = 5;
inline constexpr int kBitmapMultiplex = 6;
inline constexpr int kBitmapPcmLink = 7;
inline constexpr int kBitmapEmbeddedLink = 8;
inline constexpr int kBitmapBusLink = 9;
inline constexpr int kBitmapMeasurement = 10;
inline constexpr int kBitmapHardware = 11;
inline constexpr int kBitmapVendor = 12;
inline constexpr int kBitmapPacketLink = 13;
inline constexpr int kBitmapMessageLink = 14;

/// Side of a tree bitmap in pixels.
inline constexpr int kTreeBitmapSize = 20;

/// The tree bitmap |id| (2..14), kTreeBitmapSize square on a transparent ground; a null pixmap for any
/// other number.
[[nodiscard]] QPixmap LoadTreeBitmap(int id);

/// The program's icon (main window, About box), at 16, 32, 48 and 64 pixels.
[[nodiscard]] QIcon ApplicationIcon();

}  // namespace vexa

// src/pcm/pcm_limits.h: the size limits of a PCM format shared by the model, its readers and editors.
#pragma once

namespace vexa {

/// Frame word positions of a minor frame (the sync pattern position included).
inline constexpr int kMaxWordsPerMinorFrame = 2048;
/// Minor frames of a major frame.
inline constexpr int kMaxMinorFrames = 256;
/// ID counter slots of a stream.
inline constexpr int kMaxIdCounters = 99;
/// Subframe slots of one ID counter.
inline constexpr int kMaxSubframes = 9999;
/// Asynchronous formats (embedded and data merge together) of a stream.
inline constexpr int kMaxAsyncFormats = 18;
/// Characters of a measurement, subframe, ID counter or data link name.
inline constexpr int kMaxNameLength = 32;
/// Characters of a bit mask.
inline constexpr int kMaxMaskLength = 64;
/// Measurement lists of a D group.
inline constexpr int kMaxMeasurementLists = 99;
/// Fragments of a fragmented measurement.
inline constexpr int kMaxFragments = 9;
/// Bits of a frame synchronization pattern, and its characters when shown with blanks.
inline constexpr int kMaxSyncPatternBits = 33;
inline constexpr int kMaxSyncPatternText = 65;
/// Characters of the bit rate text.
inline constexpr int kMaxBitRateText = 9;

/// The radio-button id that INI radix keys (HexFSP, HexBM) hold for hexadecimal.
inline constexpr int kRadixHexadecimal = 565;
inline constexpr int kRadixBinary = 564;

}  // namespace vexa

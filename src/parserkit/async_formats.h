// src/parserkit/async_formats.h: the asynchronous embedded formats a PCM stream carries.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vexa {

/// A stream carries at most this many asynchronous embedded formats.
inline constexpr int kSdkMaxAsyncFormats = 9;

/// One frame definition of an asynchronous format's word position.
struct AsyncFrameDefinition {
    int startFrame = 1;
    int frameInterval = 1;
    int endFrame = 1;
};

/// One word position of an asynchronous format: its mask ('0'/'1', most significant bit first) and
/// the frames it occupies.
struct AsyncFormatLocation {
    std::string mask;
    std::vector<AsyncFrameDefinition> frames;
};

/// One asynchronous embedded format of a PCM stream.
struct AsyncEmbeddedFormatInfo {
    int streamNumber = -1;                          // the carrying stream (from 1)
    std::string dataLinkName;                       // AEF\DLN-n, or "AsyncDataLink%d"
    std::map<int, AsyncFormatLocation> locations;   // by word position, ascending
};

}  // namespace vexa

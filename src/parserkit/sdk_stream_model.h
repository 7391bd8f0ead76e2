// src/parserkit/sdk_stream_model.h: the records of the parser kit's current stream: format attributes,
// frame cells, measurements and subframes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bus/bus_set.h"

namespace vexa {

/// A major frame holds at most this many cells (words per minor frame x minor frames); a larger
/// format is refused rather than allocated (the editor's own limit is 2048 x 256).
inline constexpr long kSdkMaxCells = 1L << 21;
/// Word positions and frames beyond these are refused.
inline constexpr int kSdkMaxWordPositions = 65535;
inline constexpr int kSdkMaxFrames = 65535;
/// At most this many subframe definitions are read per ID counter.
inline constexpr int kSdkMaxSubframes = 9999;
/// Fragments of one PCM measurement.
inline constexpr int kSdkMaxFragments = 9;
/// No asynchronous format occupies the cell.
inline constexpr uint16_t kSdkNoAsyncFormat = 0xFFFF;

/// The P-group attributes of one stream as the TMATS file states them. Integers read as -1 when unknown.
struct PcmFormatInfo {
    int streamNumber = -1;
    std::string dataLinkName;       // "1553" for a stream that is a 1553 bus
    std::string pcmCode;            // D1, or the comment tag's D1 when D1 is "OTHER"
    std::string statedPcmCode;      // "OTHER" when the tag's D1 replaced it
    double bitRate = -1.0;
    std::string bitRateText;
    std::string encrypted, polarity, autoPolarity, dataDirection, dataRandomized, randomizerLength;
    std::string typeFormat;
    int commonWordLength = -1;
    char wordTransferOrder = 0;
    std::string parity, parityTransferOrder;
    int minorFramesPerMajorFrame = -1;
    int wordsPerMinorFrame = -1;
    long bitsPerMinorFrame = 0;
    std::string syncType;
    int syncWords = 0;
    int syncLength = 0;
    std::string syncPattern;
    std::string syncPatternHex;
    std::string syncMaskHex;
    std::string syncCriteria[4];
    int idCounterNumber = -1;
    std::string idCounterName;
    std::string idCounterSyncType;
    int idCounterWordPosition = -1;
    int idCounterWordLength = -1;
    int idCounterMsbBit = -1;
    int idCounterLength = -1;
    std::string idCounterTransferOrder;
    int idCounterInitialValue = -1;
    int idCounterInitialFrame = -1;
    int idCounterEndValue = -1;
    int idCounterEndFrame = -1;
    int idCounterInterval = -1;
    std::string idCounterCountDirection;
    std::string comment;            // COM without its "[VEXA:" tag

    /// Every field to its default except the PCM code and the stated PCM code.
    void Clear();
};

/// One word position of the minor frame: its length in bits and its subframe mark (0 a plain
/// word, -1 the ID counter word, s >= 1 a word carrying subframe s).
struct SdkWordPosition {
    int wordLength = 0;
    int subframe = 0;
};

/// One cell (word position, minor frame) of the major frame: the measurements placed in it, in the
/// order placed, each with its fragment number (0 whole, 1..9 a fragment).
struct SdkFrameCell {
    struct Entry {
        uint32_t measurement = 0;
        uint32_t fragment = 0;
        int location = 0;  // the measurement's location number in this cell; 0 when not said
    };
    std::vector<Entry> entries;
    int locationNumber = 1;
    int userValue = 0;
};

/// One subframe of the current stream.
struct SdkSubframeInfo {
    std::string name;
    int depth = 0;
};

/// One fragment of an "MFFR"/"SFFR" measurement (fragment f is entry f - 1).
struct SdkFragmentInfo {
    int wordPosition = -1;
    int frame = -1;
    int frameInterval = -1;
    char transferOrder = 'D';
    int wordLength = 0;
    uint32_t maskHigh = 0;
    uint32_t maskLow = 0;
    bool fullWord = false;  // the mask is stated "FW": every bit of the word of each cell
};

/// One fragment of a word/frame location.
struct SdkWordFrameFragment {
    int startWord = 0, wordInterval = 0, endWord = 0;
    int startFrame = 0, frameInterval = 0, endFrame = 0;
    int wordLength = 0;
    uint32_t maskHigh = 0;
    uint32_t maskLow = 0;
    char transferOrder = 0;
    int fragmentPosition = 0;
    bool fullWord = false;  // the mask is stated "FW": every bit of the word of each cell
    // The transfer order (WFT) of a location's only fragment as the file gives it (0: none); the
    // fragment itself takes the measurement's.
    char statedTransferOrder = 0;
};

/// One measurement location of a "WDFR" measurement.
struct SdkWordFrameLocation {
    int wordLength = 0;
    std::vector<SdkWordFrameFragment> fragments;
};

/// Location types of SdkMeasurementInfo::locationType.
enum SdkLocationType : uint8_t {
    kSdkLocationNone = 0,
    kSdkLocationMF = 1,
    kSdkLocationSF = 2,
    kSdkLocationMFSC = 3,
    kSdkLocationSFSC = 4,
    kSdkLocationMFFR = 5,
    kSdkLocationSFFR = 6,
    kSdkLocationWDFR = 7,
    kSdkLocationTD = 8,
};

/// One measurement of the current stream (record n - 1 is measurement n).
struct SdkMeasurementInfo {
    std::string name;
    bool nameCut = false;       // the file gives the name longer than kSdkMaxNameLength
    bool nameRepeated = false;  // left out: its name (as cut) is an earlier measurement's of the list
    std::string wholeName;      // the name as the file gives it, when it is longer than kSdkMaxNameLength
    uint8_t parityCode = 0;
    std::string parityTransferOrder;  // MN2 as the file gives it (at most 2 characters)
    char measurementTransferOrder = 0;
    char filterTag = 0;
    std::optional<std::string> filterTagGiven;  // MFOT (106-09, 106-10) as the file gives it
    int wordLength = 0;
    uint32_t maskHigh = 0;
    uint32_t maskLow = 0;
    // The mask is stated "FW": every bit of the word of each of its cells, whose words may be of other
    // lengths than the first's (by which the mask was read).
    bool fullWord = false;
    uint8_t locationType = kSdkLocationNone;
    std::string unknownLocationType;  // LT as the file gives it, when it is no location type the kit knows
    std::string idCounterName;
    int startWord = -1, wordInterval = -1, endWord = -1;
    int startFrame = -1, frameInterval = -1, endFrame = -1;
    std::vector<SdkWordFrameLocation> locations;     // "WDFR"
    std::vector<SdkFragmentInfo> fragments;          // "MFFR"/"SFFR": kSdkMaxFragments entries
    int fragmentCount = 0;                           // "MFFR"/"SFFR": the count the file states
    std::vector<uint16_t> tagNumbers;                // "TD"
    std::vector<std::string> tagMasks;
    std::vector<std::string> tagTransferOrders;
    // Supercommutated measurements given location by location ("E"): each location's own mask, by
    // the location number of its cells (the record's mask is the first location's).
    std::vector<std::pair<int, uint64_t>> locationMasks;
    std::vector<int> fullWordLocations;  // the locations of |locationMasks| stated "FW"
    int userValue1 = 0;
    int userValue2 = 0;
    // A measurement of a 1553 stream: its bus measurement (null for a PCM stream).
    std::shared_ptr<const BusMeasurement1553> busMeasurement;
};

}  // namespace vexa

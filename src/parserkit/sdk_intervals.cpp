// src/parserkit/sdk_intervals.cpp: where a measurement lies in the major frame as start, interval and end
// of its word positions and frames, and as rows of such locations.
#include <algorithm>

#include "parserkit/translator_sdk.h"
#include "platform/text_format.h"
#include "toolkit/small_utilities.h"

namespace vexa {

namespace {

// Describes where a measurement lies in the major frame as two progressions, one of words and one
// of frames, with -1 for a step that could not be determined. A request for locations first
// obtains these intervals, with logging suspended on request, then returns them as one row or
// expands the measurement's cells into several. Word/frame locations are read from their stored
// fragments, while subframe steps are inferred by walking the cell map. That inference can write
// into the measurement record, so it has to run before the record's fields are copied out.
struct Pair {
    int word = -1;
    int frame = -1;
    bool hit = false;
};

}  // namespace

// Works out the word and frame interval of measurement |index| + 1 from the cells it occupies in its
// subframe, walking the subframe's locations in order.
bool TranslatorSdk::ComputeSubframeIntervals(const std::string& subframe, int index, int* wordIntervalOut,
                                             int* frameIntervalOut, int fragment)
{
    const int n = index + 1;
    int ordinal = 0;
    int interval = 0;
    int position = 0;
    const int count = CountMeasurementOccurrences(n, 0, 0, &ordinal, &interval, &position);
    const bool supercommutated = IsSubframeSupercommutated(subframe);
    const int depth = GetSubframeDepth(subframe);
    const int frames = minorFramesPerMajorFrame_;
    std::vector<Pair> pairs;
    // With at most one occurrence there is no step to measure, so the walk is skipped and pairs
    // stays empty.
    if (count > 1) {
        // Every step finds a new cell or ends the walk: the cells of the map bound it.
        const size_t most = cells_.size() + 1;
        int q = 1;
        int h = 1;
        int w = 0;
        int f = 0;
        while (pairs.size() < most && FindSubframeCell(subframe, q, h, w, f)) {
            ++h;
            PumpMessages(owner_);
            const bool hit = CellHasMeasurement(n, w, f, supercommutated && fragment > 0 ? fragment : 0);
            // A cell without the measurement still takes a slot, because the spacing test below
            // counts list positions and needs the gaps kept.
            pairs.push_back(hit ? Pair{w, f, true} : Pair{});
            // Where the subframe is shallower than the major frame, q starts over while h keeps
            // rising: a depth of 4 in 16 frames gives q as 1, 2, 3, 4, 1 and so on.
            if (++q > depth && depth < frames)
                q = 1;
        }
    }
    int hits = static_cast<int>(std::count_if(pairs.begin(), pairs.end(), [](const Pair& p) { return p.hit; }));
    if (!supercommutated && count > 1 && hits == 1) {
        // The fragment path passes null for the word interval, so each output is tested before it
        // is written.
        if (wordIntervalOut != nullptr)
            *wordIntervalOut = 0;
        if (frameIntervalOut != nullptr)
            *frameIntervalOut = 0;
        return true;
    }
    // Supercommutated hits must be evenly spaced in the walk. Slots 0, 4 and 8 give distances 4
    // and 4 and pass; slots 0, 4 and 9 give 4 and 5, and the outputs stay untouched.
    if (count > 2 && supercommutated) {
        int spacing = -1;
        int last = -1;
        for (size_t i = 0; i < pairs.size(); ++i) {
            if (!pairs[i].hit)
                continue;
            if (last >= 0) {
                const int distance = static_cast<int>(i) - last;
                if (spacing >= 0 && distance != spacing)
                    return false;
                spacing = distance;
            }
            last = static_cast<int>(i);
        }
    }
    int wordInterval = -1;
    int frameInterval = -1;
    int lastWord = -1;
    int lastFrame = -1;
    bool settled = false;
    if (count <= 1) {
        wordInterval = 0;
        frameInterval = 0;
        settled = true;
        hits = 1;
        if (!supercommutated && fragment == 0 && depth < frames)
            (void)FindSubframeCell(subframe, 1, 1, lastWord, lastFrame);
    } else {
        hits = 0;
        int highest = -1;
        size_t stop = pairs.size();
        for (size_t i = 0; i < pairs.size(); ++i) {
            const Pair& pair = pairs[i];
            if (!pair.hit)
                continue;
            PumpMessages(owner_);
            ++hits;
            highest = std::max(highest, pair.word);
            if (pair.word != lastWord) {
                // Here -1 means no word seen yet, 0 means one word seen, and another value is the
                // step between the first two. Words 5, 9 and 13 of one frame take it through 0 and
                // 4, and 13 - 9 is then compared with 4. Later steps that also change frame are
                // not compared.
                if (wordInterval == -1)
                    wordInterval = 0;
                else if (wordInterval == 0)
                    wordInterval = pair.word - lastWord;
                else if (pair.frame == lastFrame && pair.word - lastWord != wordInterval)
                    return false;
                lastWord = pair.word;
            }
            // Frames pass through the same states, but each later change must match the step: 1,
            // 3, 5 settles on 2, while 1, 3, 6 returns false.
            if (pair.frame != lastFrame) {
                if (frameInterval == -1) {
                    frameInterval = 0;
                } else if (frameInterval == 0) {
                    frameInterval = pair.frame - lastFrame;
                    settled = true;
                } else if (pair.frame - lastFrame != frameInterval) {
                    return false;
                }
                lastFrame = pair.frame;
            }
            if (hits == count) {
                stop = i;
                break;
            }
        }
        // An empty walk leaves stop at 0, and this test then keeps the index stop - 1 from being
        // used.
        if (stop >= 1 && stop <= pairs.size()) {
            const Pair& p = pairs[stop - 1];
            if (count > 2 && (!supercommutated || fragment <= 0) && p.word != -1 && p.word != highest)
                return false;
            if (!(settled && frameInterval > 0 && depth % frameInterval == 0)) {
                if ((hits == 1 && lastFrame != -1) || (lastFrame == p.frame && settled))
                    settled = true;
                else if (hits > 1 && lastFrame != -1 && p.frame - lastFrame + 1 != frameInterval)
                    settled = false;
            }
            lastWord = p.word;
        }
    }
    if (!supercommutated && fragment == 0 && depth < frames && hits == 1) {
        if (lastWord >= 1 && lastFrame >= 1)
            SetSubframeLocationFields(n, lastWord, lastFrame, depth);
        return true;
    }
    // Without a hit nothing is written, and the frame step is written only once settled. The
    // caller's earlier value stands otherwise, so a -1 can survive and lead to the warning.
    if (hits > 0) {
        if (wordIntervalOut != nullptr)
            *wordIntervalOut = wordInterval;
        if (frameIntervalOut != nullptr && settled)
            *frameIntervalOut = frameInterval;
    }
    return true;
}

bool TranslatorSdk::GetPcmMeasurementIntervals(bool report, int m, int fragment, SdkIntervals& out)
{
    if (!report)
        SuspendLog(false);
    // The result is held in a local so that the second SuspendLog call runs before the return.
    // Early returns belong in the called method, since one placed here would skip that call.
    const bool result = ComputeMeasurementIntervals(m, fragment, out);
    if (!report)
        SuspendLog(true);
    return result;
}

// Fragment 0 asks for the measurement as a whole and 1 upwards for a single fragment. An unnamed
// measurement returns true with out unchanged.
bool TranslatorSdk::ComputeMeasurementIntervals(int m, int fragment, SdkIntervals& out)
{
    if (!CheckMeasurementArguments(m, fragment, "GetPcmMeasurementIntervals"))
        return false;
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(m - 1)];
    if (record.name.empty())
        return true;
    if (record.locationType == kSdkLocationWDFR) {
        // These buffers are members reused by each call, so their contents last only until the
        // next one.
        std::vector<uint16_t>& words = intervalWords_;
        std::vector<uint16_t>& frames = intervalFrames_;
        words.clear();
        frames.clear();
        for (const SdkWordFrameLocation& location : record.locations) {
            for (const SdkWordFrameFragment& f : location.fragments) {
                if (f.fragmentPosition != fragment)
                    continue;
                // An interval below 1 makes the step endWord + 1, which ends the loop after one
                // pass: word 7 with end 7 moves on to 15. The size test bounds the list.
                for (long w = f.startWord; w <= f.endWord && words.size() < 65536; w += f.wordInterval >= 1 ? f.wordInterval : f.endWord + 1)
                    words.push_back(static_cast<uint16_t>(w));
                for (long fr = f.startFrame; fr <= f.endFrame && frames.size() < 65536; fr += f.frameInterval >= 1 ? f.frameInterval : f.endFrame + 1)
                    frames.push_back(static_cast<uint16_t>(fr));
            }
        }
        if (!words.empty())
            (void)GetWordProgression(words, &out.startWord, &out.wordInterval, &out.endWord);
        if (!frames.empty())
            (void)GetWordProgression(frames, &out.startFrame, &out.frameInterval, &out.endFrame);
        return true;
    }
    if (fragment == 0) {
        if (record.locationType == kSdkLocationSFSC) {
            // The steps are recomputed into the record itself. If that fails, the values already
            // there are kept and the call still succeeds.
            std::string subframe;
            if (!GetSubframeNameOfWord(subframe, record.startWord))
                return false;
            (void)ComputeSubframeIntervals(subframe, m - 1, &record.wordInterval, &record.frameInterval, 0);
        }
        out = {record.startWord, record.wordInterval, record.endWord, record.startFrame, record.frameInterval,
               record.endFrame};
        if (out.wordInterval == -1)
            Log("WARNING: Could not determine %s Increment for measurement\n'%s'.\n\n", "Word", record.name.c_str());
        if (out.frameInterval == -1)
            Log("WARNING: Could not determine %s Increment for measurement\n'%s'.\n\n", "Frame", record.name.c_str());
        return true;
    }
    SdkFragmentInfo& entry = record.fragments[static_cast<size_t>(fragment - 1)];
    out.startWord = entry.wordPosition;
    out.endWord = entry.wordPosition;
    out.wordInterval = 0;
    out.startFrame = entry.frame;
    // This type repeats in each minor frame, so the frame progression needs no inference.
    if (record.locationType == kSdkLocationMFFR) {
        out.frameInterval = 1;
        out.endFrame = minorFramesPerMajorFrame_;
        return true;
    }
    std::string subframe;
    if (!GetSubframeNameOfWord(subframe, entry.wordPosition))
        return false;
    if (!ComputeSubframeIntervals(subframe, m - 1, nullptr, &entry.frameInterval, fragment) && entry.frameInterval == -1)
        Log("WARNING: Could not determine Frame Increment for SFFR measurement\n'%s' (Fragment #%d).\n\n",
            record.name.c_str(), fragment);
    const int depth = GetSubframeDepth(subframe);
    const int interval = entry.frameInterval == -1 ? 0 : entry.frameInterval;
    long end = entry.frame;
    // The end first advances by the interval within one subframe cycle, then by whole cycles.
    // Frame 2, interval 4, depth 16 and 64 minor frames give 6, 10, 14, then 30, 46, 62; another
    // 16 would pass 64.
    if (interval > 0) {
        end += interval;
        while (end + interval < depth)
            end += interval;
    }
    while (depth > 0 && end + depth <= minorFramesPerMajorFrame_)
        end += depth;
    out.endFrame = static_cast<int>(end);
    out.frameInterval = interval;
    return true;
}

bool TranslatorSdk::GetPcmMeasurementLocations(bool report, int m, int fragment, std::vector<SdkIntervals>& rows)
{
    // Filled in place: the caller's rows keep their room from one measurement to the next.
    rows.clear();
    SdkIntervals i;
    // Without a starting word and frame there is nothing to build rows from, so rows stays empty
    // and the call fails.
    if (!GetPcmMeasurementIntervals(report, m, fragment, i) || i.startWord == -1 || i.startFrame == -1)
        return false;
    if (i.wordInterval != -1 && i.frameInterval != -1) {
        if (i.endWord != -1 && i.endFrame != -1)
            rows.push_back(i);
    } else {
        // Word positions in the outer order, frames in the inner one.
        std::vector<std::pair<int, int>> cells;
        const auto w = static_cast<uint32_t>(wordsPerMinorFrame_);
        // Cells are numbered row by row from 0: with 10 words per minor frame, cell 23 is word 4
        // of frame 3.
        for (const uint32_t cell : CellsOfMeasurement(m))
            cells.emplace_back(static_cast<int>(cell % w) + 1, static_cast<int>(cell / w) + 1);
        std::sort(cells.begin(), cells.end());
        int lastWord = -1;
        for (const auto& [word, frame] : cells) {
            if (i.wordInterval == -1 && i.frameInterval != -1) {
                // The sort puts equal words next to each other, so comparing with the previous
                // word is enough to give one row per word.
                if (word != lastWord)
                    rows.push_back({word, 0, word, i.startFrame, i.frameInterval, i.endFrame});
                lastWord = word;
            } else if (i.wordInterval != -1) {
                rows.push_back({i.startWord, i.wordInterval, i.endWord, frame, 0, frame});
            } else {
                rows.push_back({word, 0, word, frame, 0, frame});
            }
        }
    }
    return true;
}

}  // namespace vexa

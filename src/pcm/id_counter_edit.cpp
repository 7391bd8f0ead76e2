// src/pcm/id_counter_edit.cpp: the checks and the save of an edit of one ID counter.
#include "pcm/id_counter_edit.h"

#include <algorithm>

#include "document/messages.h"
#include "pcm/id_counters.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

constexpr int kMsgStartBit = 366;
constexpr int kMsgFrameRange = 363;
constexpr int kMsgFrameOrder = 364;
constexpr int kMsgDepthNotDivisor = 351;
constexpr int kCaptionIllegalValue = 87;

[[nodiscard]] int Span(const IdCounterDefinition& counter)
{
    return TextToInt(counter.endFrame) - TextToInt(counter.startFrame) + 1;
}

// A new span of frames must still hold each subframe of the file (its depth dividing the span, as the
// subframe's own check asks): a deeper one is cut at the next reading, and its measurements move.
[[nodiscard]] bool SubframesFitSpan(UserInteraction* owner, const IdCounterDefinition& counter, int span)
{
    for (const SubframeDefinition& subframe : counter.subframes) {
        const int depth = TextToInt(subframe.depth);
        if (subframe.name.empty() || subframe.hidden != 0 || depth < 1 || (span >= 1 && span % depth == 0))
            continue;
        (void)DisplayErrorMessage(owner, kMsgDepthNotDivisor, kCaptionIllegalValue, kIconExclamation,
                                  counter.name.c_str(), span);
        return false;
    }
    return true;
}

// True when |counter| counts down below 0 over its frames: no counter value lies there, and the end
// value written for it (0) states another counter.
[[nodiscard]] bool CountsBelowZero(const IdCounterDefinition& counter)
{
    return EqualNoCase(counter.countDirection, "DEC") &&
           static_cast<long long>(TextToInt(counter.initialValue)) - (Span(counter) - 1) < 0;
}

}  // namespace

bool CheckIdCounterStartBit(UserInteraction* owner, int bit)
{
    if (bit >= 1)
        return true;
    (void)DisplayErrorMessage(owner, kMsgStartBit, kCaptionIllegalValue, kIconInformation);
    return false;
}

bool CheckIdCounterFrame(UserInteraction* owner, bool initial, int frame, int other)
{
    const int frames = ThePcmStream().minorFrameCount;
    if (frame < 1 || frame > frames) {
        (void)DisplayErrorMessage(owner, kMsgFrameRange, kCaptionIllegalValue, kIconInformation,
                                  initial ? "starting" : "ending", frames);
        return false;
    }
    if (initial ? frame >= other : frame <= other) {
        (void)DisplayErrorMessage(owner, kMsgFrameOrder, kCaptionIllegalValue, kIconInformation);
        return false;
    }
    return true;
}

std::string IdCounterSyncTypeCode(const std::string& entry) { return CutText(entry, 2) == "OT" ? "OT" : "ID"; }

std::string IdCounterTransferOrderCode(const std::string& entry) { return CutText(entry, 1); }

std::string IdCounterDirectionCode(const std::string& entry) { return CutText(entry, 3) == "DEC" ? "DEC" : "INC"; }

bool SaveIdCounterEdit(UserInteraction* owner, int fwp, const IdCounterDefinition& edited)
{
    PcmStream& s = ThePcmStream();
    if (s.GetFwpType(fwp) != kFwpIdCounterWord)
        return false;
    IdCounterDefinition* counter = s.GetIdCounter(s.GetFwpIdCounterIndex(fwp));
    if (counter == nullptr || !ValidateIdCounterName(owner, fwp, edited.name))
        return false;
    if (Span(edited) != Span(*counter) && !SubframesFitSpan(owner, *counter, Span(edited)))
        return false;
    // The counter's bits lie in its word; one the file gave beyond it may still be renamed.
    if (const int last = IdCounterLastBit(edited);
        last > s.GetFwpWordLength(fwp) && last != IdCounterLastBit(*counter)) {
        (void)DisplayMessage(owner,
                             "ID counter '%s' of %d bits from bit %d would pass the end of its word of %d bits. Give "
                             "it fewer bits or an earlier MSB start bit.",
                             kCaptionIllegalValueEntered, kIconInformation, edited.name,
                             TextToInt(edited.counterLength), std::max(TextToInt(edited.msbStartBit), 1),
                             s.GetFwpWordLength(fwp));
        return false;
    }
    // One that counted below 0 as the file gave it may still be renamed.
    if (CountsBelowZero(edited) && !CountsBelowZero(*counter)) {
        (void)DisplayMessage(owner,
                             "ID counter '%s' counting down from %d over %d minor frames would go below 0. Give it a "
                             "higher initial value, or let it count up.",
                             kCaptionIllegalValueEntered, kIconInformation, edited.name, TextToInt(edited.initialValue),
                             Span(edited));
        return false;
    }
    auto subframes = std::move(counter->subframes);
    const std::string unplaced = counter->unplacedWord;
    *counter = edited;
    counter->name = CutText(edited.name, kMaxNameLength);
    counter->subframes = std::move(subframes);
    counter->unplacedWord = unplaced;
    UpdateIdCounterEndValue(*counter);
    s.changed = true;
    return true;
}

}  // namespace vexa

// src/conversion/conversion_edit.h: the editing scratch of one conversion, its tag pairs and choice lists.
#pragma once

#include <string>
#include <vector>

#include "platform/user_interaction.h"

namespace vexa {

// An edit never touches a store file directly: beginning it copies the measurement's store file into the
// scratch (kConversionScratch of the working folder) and its comment file into the editing copy; the
// editor reads and writes only the scratch; OK copies the scratch back over the store file (Commit...),
// and the end of the editor, OK or Cancel, deletes the scratch (EndConversionEdit). So Cancel leaves the
// store exactly as it was (apart from the untouched-template mark, which the first edit removes).

/// Makes sure the measurement has an entry (created from the defaults when missing), sets |needsSaving|
/// (may be null) when the entry was still the untouched template, removes that mark from the store and
/// copies the entry into the scratch. False, after a message through |owner| for an empty name, when
/// there is no scratch.
[[nodiscard]] bool BeginConversionEdit(UserInteraction* owner, const std::string& name, bool* needsSaving);

/// Fills the scratch with the conversion of |source| for the measurement |target|. For one name the
/// scratch is a copy of the store file. For two names it is a copy of the target's store file in which
/// the target's section holds the source's keys, so that committing never overwrites the other entries
/// of the target's file. The target's comment copy follows the source's comment file. False when a file
/// is missing or cannot be copied (the target's entry must exist).
[[nodiscard]] bool CopyConversionToScratch(const std::string& source, const std::string& target);

/// Copies the scratch over the measurement's store file and its comment copy over its comment file (or
/// removes the comment file when there is no copy). False, with the store unchanged, when the
/// measurement has no store file or the copy failed.
[[nodiscard]] bool CommitConversionEdit(const std::string& name);

/// Deletes the scratch and the measurement's comment copy (the end of the editor, OK or Cancel).
void EndConversionEdit(const std::string& name);

/// The value of the pair |pair| (exact name) in the key VexaCmd of the measurement, read from the scratch
/// when it exists, else from the store; at most |size| characters. False when there is no such pair.
[[nodiscard]] bool GetVexaCmdValue(const std::string& name, const std::string& pair, std::string* value,
                                   std::size_t size);

/// Sets, replaces or (an empty value) removes the pair in VexaCmd, in the same file; an empty list
/// removes VexaCmd. Pair names and values hold neither blanks nor '='; such a value is refused (false).
bool SetVexaCmdValue(const std::string& name, const std::string& pair, const std::string& value);

/// The tag pairs at the start of a comment ("[VEXA:" up to the first following "]") and the comment
/// after the tag. A comment without a complete tag is all text.
struct TaggedComment {
    std::string tag;  // without "[VEXA:" and "]"
    std::string text;
    bool tagged = false;
};
[[nodiscard]] TaggedComment SplitTaggedComment(const std::string& comment);

/// The comment a page saver stores: "[VEXA:" tag "]" before |text| when |tag| is not empty.
[[nodiscard]] std::string JoinTaggedComment(const std::string& tag, const std::string& text);

// Choice lists of the editor pages for IRIG 106 edition |edition| (four-digit year). The first three
// characters of a binary format or conversion type entry are the stored code.
[[nodiscard]] std::vector<std::string> BinaryFormatList(int edition);
[[nodiscard]] std::vector<std::string> ConversionTypeList(int edition);
[[nodiscard]] std::vector<std::string> LinkTypeList();

/// The index of the first entry of |list| that begins with |prefix| without regard to case; -1 when
/// none does or the prefix is empty.
[[nodiscard]] int FindEntryByPrefix(const std::vector<std::string>& list, const std::string& prefix);

}  // namespace vexa

namespace vexa {

/// The security classifications of the transducer page (TRD4 is the entry's first 2 characters, or 4
/// for the 1996 edition, trailing blanks dropped).
[[nodiscard]] std::vector<std::string> ClassificationList(int edition);

}  // namespace vexa

namespace vexa {

/// The floating-point formats of IRIG 106 edition |edition|: their names and, in the same order, the
/// codes stored as FPF ("DEC_64G" only from 2009). Either list may be null; each given one is replaced.
void FloatFormatTable(int edition, std::vector<std::string>* names, std::vector<std::string>* codes);

}  // namespace vexa

// src/document/section_store.h: the section store, many INI sections spread over numbered work files.
#pragma once

#include <string>

#include "platform/user_interaction.h"

namespace vexa {

/// The caption of every section store message.
inline constexpr const char* kDatabaseErrorCaption = "Vexa Database Error";
/// A store file moves on to the next number once a new section pushes its byte count above this.
inline constexpr int kSectionStoreFileLimit = 40000;
/// Store file numbers run from 0 to kSectionStoreMaxFiles - 1.
inline constexpr int kSectionStoreMaxFiles = 500;

/// True when the store holds a section of exactly this name (case-sensitive).
[[nodiscard]] bool SectionStoreHasSection(const std::string& name);

/// Writes |key| = |value| into |section| of the store (a null |value| deletes the key, a null |key|
/// deletes the section). A new section goes into the current file; an existing one stays in the file
/// where it was created. Answers false for a name with ';' (told through |ui|), when the INI write
/// failed, or when the store ran out of file numbers (told even without |ui|).
bool SectionStoreWriteKey(UserInteraction* ui, const char* section, const char* key, const char* value);

/// When anything was written since the last close, deletes the store files (their pending writes are
/// dropped, not written) and empties the index; otherwise flushes the current file. The prefix chosen
/// stays for the rest of the run. Nothing is shown; |ui| is taken for the callers' convenience.
void SectionStoreClose(UserInteraction* ui);

/// The value of |key| in |section| of the store into |out| (|defaultValue| when the store has no such
/// section); answers the length of |out|.
int SectionStoreReadString(const char* section, const char* key, const char* defaultValue, std::string& out);

/// The value of |key| in |section| read as an integer; |defaultValue| for a section not in the store.
[[nodiscard]] int SectionStoreReadInt(const char* section, const char* key, int defaultValue);

/// The number of sections in the store.
[[nodiscard]] int SectionStoreCount();

/// The name of the |n|-th section (from 0, in the order they were added); null when |n| is out of range.
/// The text stays valid until that section is deleted or the store is closed.
[[nodiscard]] const char* SectionStoreSectionName(int n);

/// The index as text: 0x08, then "name;file" and 0x08 for every section, in order.
[[nodiscard]] std::string SectionStoreIndexText();

/// The full path of store file |fileNumber| with the prefix in force ("" without a working folder).
[[nodiscard]] std::string SectionStoreFilePath(int fileNumber);

/// Forgets the whole store state, the prefix included, without touching any file (tests).
void ResetSectionStore();

}  // namespace vexa

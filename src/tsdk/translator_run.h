// src/tsdk/translator_run.h: running an outside converter over a parsed TMATS file, and the services it may use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

/// The version text of the translator framework and its support files.
inline constexpr const char* kTranslatorVersion = "Version 4.00";
/// The support-files folder under the application-data folder, and its files.
inline constexpr const char* kTranslatorFolderName = "TranslatorSupportFiles";
inline constexpr const char* kTranslatorLogName = "TranslatLog.txt";
inline constexpr const char* kTranslatorIniName = "translat.ini";
inline constexpr const char* kTranslatorDataFileName = "translat.dat";

// Section "Translator" of the settings file.
inline constexpr const char* kSectionTranslator = "Translator";
inline constexpr const char* kKeyEditorName = "EditorName";
inline constexpr const char* kKeyProcessAllStreams = "ProcessAllStreams";
inline constexpr const char* kKeyTranslatorVersion = "Version";
/// The log viewer when none is set: the desktop's handler of the file.
inline constexpr const char* kDefaultEditorName = "xdg-open";

/// Translator scratch files 1 to 7 in the working folder (printf format, the number). Number 1 collects
/// the vendor default lines; the others are only cleared.
inline constexpr const char* kTranslatorScratchFile = "[trans]VEXATRN%d.TMP";
inline constexpr int kTranslatorScratchCount = 7;

class TranslatorSdk;

/// What a translator run needs of the parser kit: it parses one TMATS file into its own work files and
/// answers questions about it until it is reset. Converters read the parsed file only through it.
class ParserKit {
public:
    virtual ~ParserKit() = default;
    /// Parses |tmatsPath|, writing problems to |log| (may be null) and asking through |ui|; false when the
    /// file was refused, could not be read or the parse was cancelled.
    [[nodiscard]] virtual bool ParseTmatsFile(UserInteraction* ui, FileStream* log, const std::string& tmatsPath) = 0;
    /// Forgets the parsed file and deletes its work files.
    virtual void Reset() = 0;
    [[nodiscard]] virtual int GetNumberOfPcmStreams() const = 0;
    /// The data link name of stream |stream| (1-based); empty outside 1..count.
    [[nodiscard]] virtual std::string GetDataLinkName(int stream) const = 0;
    /// The parsed file itself: streams, frames, measurements, their locations and conversions, read
    /// by the converter between the parse and the reset.
    [[nodiscard]] virtual TranslatorSdk& Sdk() = 0;
};

/// A converter: (ui, log, value 1, TMATS file path, value 2, settings file path, value 3, parsed kit).
/// Called once per run after a successful parse; it writes its messages to the log; its result is not used.
using TranslatorConverter = std::function<void(UserInteraction* ui, FileStream& log, std::int32_t value1,
                                               const std::string& tmatsPath, std::int32_t value2,
                                               const std::string& settingsPath, std::int32_t value3, ParserKit& kit)>;

/// Makes the parser kit of one run; null when none can be had (the program's own kit comes from
/// app/translator_kit.h: this folder stands apart from the kit).
using ParserKitMaker = std::function<std::unique_ptr<ParserKit>()>;

/// The busy popup that the shell lends to a run: opened with its Cancel button, closed at the end.
class TranslatorBusyPopup {
public:
    virtual ~TranslatorBusyPopup() = default;
    virtual void Open() = 0;
    virtual void Close() = 0;
};

/// Starts a program with an argument vector (no shell); false when it could not be started (the
/// starter has told the user).
using ProgramStarter = std::function<bool(UserInteraction* ui, const std::vector<std::string>& arguments)>;

/// Replaces the way the log viewer is started (tests record instead of starting); an empty starter
/// restores the default, StartProgram.
void SetTranslatorProgramStarter(ProgramStarter starter);

/// The support-file paths in "TranslatorSupportFiles" under the application-data folder; empty when
/// no application-data folder is known.
[[nodiscard]] std::string TranslatorLogPath();
[[nodiscard]] std::string TranslatorIniPath();
[[nodiscard]] std::string TranslatorDataFilePath();

/// Runs |converter| over |tmatsPath|: clears the scratch files, parses the file into a kit from
/// |makeKit| with the log open, calls the converter when the
/// parse succeeded, and offers the log when anything follows its header (else deletes it). |seventh| is accepted and not used; |busy| (may be
/// null) is open while the file is parsed and converted. Answers the parse result; false when the run
/// did not start (a scratch file had to stay, no kit, the log could not be opened: said through |ui|).
[[nodiscard]] bool TranslateTmatsFile(UserInteraction* ui, const TranslatorConverter& converter, std::int32_t value1,
                                      const std::string& settingsPath, std::int32_t value2,
                                      const std::string& tmatsPath, std::int32_t seventh, std::int32_t value3,
                                      const ParserKitMaker& makeKit, TranslatorBusyPopup* busy = nullptr);

/// Deletes the translator scratch files; with |ui| each existing one is first confirmed by the user.
/// True when none is left, false when one had to stay.
[[nodiscard]] bool DeleteTranslatorTempFiles(UserInteraction* ui);

/// Shows the log with the EditorName program of |settingsPath| (the log path its one argument). A
/// missing log says "The Log file '...' does not exist" through |ui|. False when nothing was started.
bool ViewTranslatorLog(UserInteraction* ui, const std::string& settingsPath);

/// The comment block at the head of a translated file, in comment character |comment|.
bool WriteTranslatedFileHeader(FileStream& out, char comment);

/// Fills |streams| (emptied first) with the streams to convert: entry i stands for stream i + 1 and is
/// non-zero when that stream is to be converted. With ProcessAllStreams 0 and two or more streams the
/// user ticks them ("Select Streams To Convert"); false, and an empty list, when the user cancelled.
[[nodiscard]] bool SelectStreamsToConvert(UserInteraction* ui, const ParserKit& kit, std::vector<std::uint16_t>& streams,
                                          const std::string& settingsPath);

/// Writes |texts| as one comma-separated list wrapped before column 65, each line after the first
/// starting with a tab; nothing for an empty list.
bool WriteWrappedList(FileStream& out, const std::vector<std::string>& texts);

}  // namespace vexa

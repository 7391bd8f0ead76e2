// src/parserkit/bus_set_loader.h: one B group of a TMATS text file read into a bus set.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "bus/bus_set.h"
#include "document/tmats_reader.h"
#include "parserkit/sdk_command_file.h"
#include "platform/file_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

/// A bus group holds at most this many buses; a larger NBS\N is taken as this.
inline constexpr int kLoaderMaxBuses = 16;
/// The mask of a bus measurement location given as "FW" or not given.
inline constexpr const char* kLoaderFullWordMask = "1111111111111111";

/// Receives the loader's progress texts (finished plain text) with the owner.
using BusLoadProgress = std::function<void(UserInteraction* owner, const std::string& text)>;

/// Reads B group |group| (below 1: the group of the file's first command) of the TMATS text file at
/// |path| into a new bus set: the header commands, up to kLoaderMaxBuses buses whose BID is binary
/// digits, their messages with a new MID and their measurements with a new name. Values the standard
/// restricts are checked, reported to |log| (when set; each message format at most 20 times) and
/// replaced by their defaults. Null when the file cannot be read, the group cannot be worked out or
/// |owner| cancels.
[[nodiscard]] std::unique_ptr<BusSet1553> Load1553FromTmats(UserInteraction* owner, TmatsReader& reader,
                                                            const std::string& path, int group,
                                                            const BusLoadProgress& progress, FileStream* log);
/// Load1553FromTmats over the commands of |file|, already read.
[[nodiscard]] std::unique_ptr<BusSet1553> Load1553FromCommands(UserInteraction* owner, const SdkCommandFile& file,
                                                               int group, const BusLoadProgress& progress,
                                                               FileStream* log);

}  // namespace vexa

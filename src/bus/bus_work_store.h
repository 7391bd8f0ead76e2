// src/bus/bus_work_store.h: the bus editor's work store: the B group of the link being edited as INI keys.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pcm/pcm_stream_load.h"
#include "platform/user_interaction.h"

namespace vexa {

/// The work files of the bus editor (all in the working folder): the B group text being edited, the
/// same commands as keys of one INI section, and the terminals known per bus.
inline constexpr const char* kBusGroupCopy = kWorkFile1553Copy;
inline constexpr const char* kBusStoreFile = "1553.INI";
inline constexpr const char* kBusTerminalFile = "1553Term.ini";
inline constexpr const char* kBusStoreSection = "1553";
/// Bus numbers that get a section in the terminal file.
inline constexpr int kMaxTerminalBuses = 16;

/// The keys of the store's section read once into memory, with an index of the numbers that follow
/// each code, so that loops run over the entries present and never over a count read from a file.
/// Keys compare without regard to case. Value() remembers each key asked for, so that a writer can
/// afterwards hand on every key it did not understand.
class BusStoreKeys {
public:
    /// Which entries an index lists: receive commands ("RTRN-b-m-r"), track sequences ("TS-b-t")
    /// or everything else (buses, messages, measurements, locations).
    enum class Family { Main, Receive, Track };

    /// The keys of the store's section of the INI file |path| in file order.
    [[nodiscard]] static BusStoreKeys Load(const std::string& path);

    /// Adds a key (a later value of the same key replaces the earlier one where it stands).
    void Add(std::string_view key, std::string_view value);

    /// The value of |key| ("" when missing); the key counts as used.
    [[nodiscard]] const std::string& Value(const std::string& key);
    /// The value read as a decimal count (0 when missing, not a number or negative); counts as used.
    [[nodiscard]] int Count(const std::string& key);
    /// Marks |key| as used without reading it.
    void Use(const std::string& key) { (void)Value(key); }
    [[nodiscard]] bool Has(const std::string& key) const;

    /// The numbers n present in keys "CODE-<parent>-n..." of |family|, ascending, up to |limit|.
    /// |parent| is "" for bus numbers, "b" for messages and tracks, "b-m" for measurements and receive
    /// commands, "b-m-n" for locations.
    [[nodiscard]] std::vector<int> Indexes(Family family, const std::string& parent, int limit) const;

    /// Every key with its value in file order.
    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& Entries() const { return entries_; }
    /// The keys with values that Value, Count or Use never asked for, in file order.
    [[nodiscard]] std::vector<std::pair<std::string, std::string>> Unused() const;

private:
    void IndexKey(std::string_view key);

    std::vector<std::pair<std::string, std::string>> entries_;
    std::unordered_map<std::string, size_t> byKey_;  // folded key: position in entries_
    std::set<std::string> used_;                      // folded keys
    std::map<std::string, std::set<int>> indexes_;    // family tag and parent: numbers present
};

/// A decimal count as the store reads it: leading blanks, digits; 0 when there are none or the
/// number does not fit.
[[nodiscard]] int ReadBusCount(std::string_view text);

/// Builds the store from the B group text: every command of kBusGroupCopy becomes the key of its
/// code (after the group prefix) with its value; then the terminal file is built. Status texts and
/// progress through |owner|, which may cancel. Answers true when the store was built, false when the
/// user cancelled (the store file is then deleted) or the terminal file failed. Without a group text
/// both INI files are deleted, so the editor starts empty and never shows another link's buses.
/// A command the store cannot hold as a key (no group prefix, an empty code, a code with '=' or a
/// line break) is noted in the error log.
[[nodiscard]] bool LoadBusWorkStore(UserInteraction* owner, int edition);

/// Builds the terminal file from the store: for buses 1 to 16, the remote terminals and subterminals
/// named or addressed by their messages and receive commands. False when the user cancelled (the
/// terminal file is then deleted).
[[nodiscard]] bool BuildTerminalNamesFile(UserInteraction* owner, int edition);

/// What a list of the bus editor holds: the numbers that address one entry of each.
enum class BusEntry {
    Bus,          // b
    UserWord,     // b, k (1 to 3)
    Track,        // b, t
    Message,      // b, m
    Receive,      // b, m, r (the receive command lists before 2011)
    Measurement,  // b, m, n
    Location,     // b, m, n, l
};

/// Deletes entry |numbers| of its list from the store: every key of the entry and of what it holds
/// goes, the entries after it move one number down (keys keep their place in the file), and the
/// count of the list, when stored and not below the number, goes one down, so that the numbers stay
/// 1 to the count. False when the numbers do not fit the kind or the store cannot be written.
[[nodiscard]] bool DeleteBusStoreEntry(BusEntry kind, const std::vector<int>& numbers);

/// Appends the non-empty measurement names of message |message| of bus |bus| to |names| in order;
/// answers how many names the list holds.
int CollectMessageMeasurementNames(int bus, int message, std::vector<std::string>& names);

}  // namespace vexa

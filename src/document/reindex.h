// src/document/reindex.h: removing a deleted data source's groups and renumbering the group families.
#pragma once

#include <string>
#include <vector>

#include "platform/user_interaction.h"

namespace vexa {

/// The link names data source |name| carries: those of its R group channels and of its M groups
/// (groups whose ID equals |name| without regard to case). Read before the source's groups go.
[[nodiscard]] std::vector<std::string> CollectDataSourceLinks(UserInteraction* ui, const std::string& name);

/// A group given a new number when its family was renumbered: its letter, the number it had and the new one.
struct GroupRenumbering {
    char letter = 0;
    int from = 0;
    int to = 0;
};

/// After data source |deletedSource| left the G list: removes the T, R, M and V groups whose ID is that
/// name and the link groups (P, D, B, A, S) of |deletedLinks| that no remaining multiplex group,
/// recorder channel or asynchronous format (AEF\DLN, ADM\DMN) still names (all compared without regard
/// to case); no other group is removed. Then renumbers every family T, R, V, M, P, A, B, D, S 1, 2, ...
/// without gaps, rewriting the group number inside every command. All or nothing: the new files are
/// made in the folder "tmp/" of the working folder and put in place only when all were made; a failure
/// puts every original back. False (reported through |ui|) on a failure. |renumbered| (may be null)
/// receives the groups that were given a new number, family by family.
[[nodiscard]] bool ReindexTmatsSections(UserInteraction* ui, const std::string& deletedSource,
                                        const std::vector<std::string>& deletedLinks,
                                        std::vector<GroupRenumbering>* renumbered = nullptr);

/// Notes in the open's error log the groups numbered anew to close the gaps of their family, one line
/// for each of the first 20 and a count of the rest; nothing when there are none.
void LogGroupRenumbering(const std::vector<GroupRenumbering>& renumbered);

/// Renumbers one family of work files: the files matching the wildcard |pattern| (in ascending name
/// order) become |format| with 1, 2, ... and their commands carry the new number. All or nothing as
/// above. |letter| is only shown in the progress text. True when done (or nothing to do).
[[nodiscard]] bool RenumberGroupIndexes(UserInteraction* ui, char letter, const char* pattern, const char* format);

}  // namespace vexa

// src/document/data_link_resolve.h: data sources for data links that no multiplex or recorder group names.
#pragma once

#include <string>
#include <vector>

#include "platform/user_interaction.h"

namespace vexa {

/// Run once after a TMATS file was split: for every P, D, B and A group whose link no multiplex or
/// recorder group names (and that no P group carries as an asynchronous stream), asks once per name
/// (message -304) whether to create an RF data source with a multiplex group for it. False when the
/// multiplex groups name more than 98 links (message 302), the user cancelled, or a creation failed
/// (the open then fails); sources already created stay.
[[nodiscard]] bool ResolveDataLinkNames(UserInteraction* ui);

/// Handles one link name found in a |kindText| definition ("PCM Format", "PCM Measurement", "1553",
/// "PAM"): nothing for a name in |multiplexLinks| (exact comparison); else the name joins that list
/// (so it is handled once), and unless |recorderLinks| holds it the user is asked (-304); Yes creates
/// "Data Source #n" (G entry n, type RF, G\DSI\N written), T group t with its ID and T-t\SCO\N 0, and M
/// group m with its ID, M-m\BB\DLN the link and M-m\BSG1 "PCM", t and m the first free numbers.
/// False after message 305 (99 names already) or 303 (no free T or M number), or a failed write
/// (nothing is left half made).
[[nodiscard]] bool CreateSourceForDataLink(UserInteraction* ui, const std::vector<std::string>& recorderLinks,
                                           std::vector<std::string>& multiplexLinks, const char* kindText,
                                           const std::string& linkName);

}  // namespace vexa

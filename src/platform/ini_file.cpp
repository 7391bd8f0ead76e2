// src/platform/ini_file.cpp: placeholder until the INI functions land.
#include "platform/ini_file.h"

namespace vexa {

void SyncProfileBeforeFileAccess(const std::string&, bool) {}
void DiscardAllProfiles() {}
bool FlushAllProfiles() { return true; }

}  // namespace vexa

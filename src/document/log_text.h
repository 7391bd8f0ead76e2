// src/document/log_text.h: entries of the program's own wording (not numbered messages) in a work-file log.
#pragma once

#include <string>
#include <vector>

namespace vexa {

/// Appends one entry to the work-file log |logName| in the layout of the numbered entries: the
/// string-table caption |captionNo|, an empty line, each of |lines| indented by a tab, an empty
/// line. Line breaks inside a line are shown as blanks. A log that cannot be opened loses the entry
/// (as numbered entries do); nothing for a null name or no lines.
void WriteTextToLog(const char* logName, int captionNo, const std::vector<std::string>& lines);

}  // namespace vexa

// src/document/log_text.cpp: entries of the program's own wording (not numbered messages) in a work-file log.
#include "document/log_text.h"

#include "document/error_log.h"
#include "document/work_folder.h"
#include "resources/string_table.h"

namespace vexa {

void WriteTextToLog(const char* logName, int captionNo, const std::vector<std::string>& lines)
{
    if (logName == nullptr || lines.empty())
        return;
    std::string entry = LoadResString(captionNo) + "\n\n";
    for (const std::string& line : lines) {
        entry += '\t';
        for (const char c : line)
            entry += (c == '\r' || c == '\n' || c == '\x14' || c == '\x15') ? ' ' : c;
        entry += '\n';
    }
    entry += '\n';
    // Entries of one wording count as one kind: the caption and the first line.
    (void)AppendLogEntry(WorkFilePath("%s", logName), LoadResString(captionNo) + ": " + lines.front(), entry);
}

}  // namespace vexa

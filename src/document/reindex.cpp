// src/document/reindex.cpp: removing a deleted data source's groups and renumbering the group families.
#include "document/reindex.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "document/data_links.h"
#include "document/error_log.h"
#include "document/log_text.h"
#include "document/messages.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "platform/text_format.h"
#include "resources/string_table.h"
#include "toolkit/file_helpers.h"

namespace vexa {

namespace {

constexpr const char* kScratchFolder = "tmp";
constexpr const char* kOriginalsFolder = "tmp/old";

struct Family {
    char letter;
    const char* pattern;
    const char* format;
};

// Renumbering order: source groups first, then multiplex, then the link groups.
constexpr Family kFamilies[] = {
    {'T', "[vexa]DSRCE.T*", kWorkFileRfSource},   {'R', "[vexa]DSRCE.R*", kWorkFileTapeSource},
    {'V', "[vexa]V.V*", kWorkFileVendor},         {'M', "[vexa]MULT.M*", kWorkFileMultiplex},
    {'P', "[vexa]PCMFMT.P*", kWorkFilePcmFormat}, {'A', "[vexa]PCMPAM.A*", kWorkFilePcmPam},
    {'B', "[vexa]PCM1553.B*", kWorkFilePcm1553},  {'D', "[vexa]PCMMEAS.D*", kWorkFilePcmMeasurement},
    {'S', "[vexa]PCMS.S*", kWorkFilePcmS},
};

// One renumbered work file: its present name, its new name and number.
struct Renaming {
    std::string from;
    std::string to;
    int number = 0;
    char letter = 0;
    int oldNumber = 0;  // the number |from| carries
};

// What a re-indexing does: work files removed, work files renamed.
struct ReindexPlan {
    std::vector<std::string> removed;
    std::vector<Renaming> renamed;
};

// The group number of a work-file name of |family|; 0 when the name is not one of its group files.
int GroupNumberOf(const Family& family, const std::string& name)
{
    const std::string_view head(family.pattern, std::string_view(family.pattern).size() - 1);
    if (name.size() <= head.size() || name.compare(0, head.size(), head) != 0)
        return 0;
    const std::string digits = name.substr(head.size());
    const auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    if (digits.size() > 3 || !std::all_of(digits.begin(), digits.end(), isDigit))
        return 0;
    const int n = std::atoi(digits.c_str());
    return (n >= 1 && n <= kMaxGroupNumber && NumberedWorkFileName(family.format, n) == name) ? n : 0;
}

// The group files of |family| in ascending name order.
std::vector<std::string> FamilyFiles(const Family& family)
{
    std::vector<std::string> found;
    (void)FindFiles(WorkFolderPath() + family.pattern, &found, false, false);
    std::vector<std::string> files;
    for (const std::string& name : found) {
        if (GroupNumberOf(family, name) != 0)
            files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The values of every command of work file |name| whose code |pattern| matches.
std::vector<std::string> ValuesOf(const std::string& name, std::initializer_list<const char*> patterns)
{
    std::vector<std::string> values;
    FileStream file = OpenWorkFile("%s", "r", name.c_str());
    std::string command;
    std::string code;
    std::string value;
    while (file && Reader().NextCommand(file, command)) {
        TmatsReader::SplitCommand(command, nullptr, &code, &value);
        for (const char* pattern : patterns) {
            if (!value.empty() && CodeMatches(code, pattern)) {
                values.push_back(value);
                break;
            }
        }
    }
    return values;
}

// The value of L-n\DLN (or L-n\ID) of one group file; empty when missing.
std::string GroupValue(const std::string& name, char letter, int n, const char* code)
{
    FileStream file = OpenWorkFile("%s", "r", name.c_str());
    const char* value = file ? Reader().FindValue(nullptr, file, nullptr, "%c-%d\\%s", 0, letter, n, code) : nullptr;
    return value != nullptr ? std::string(value) : std::string();
}

[[nodiscard]] bool Contains(const std::vector<std::string>& names, std::string_view name)
{
    return std::any_of(names.begin(), names.end(), [name](const std::string& n) { return EqualNoCase(n, name); });
}

// Source groups (T, R, M, V) whose ID is the deleted source's name.
void PlanSourceGroups(const std::string& deletedSource, ReindexPlan& plan)
{
    if (deletedSource.empty())
        return;  // no source deleted: only the numbering is closed
    for (const Family& family : kFamilies) {
        if (family.letter != 'T' && family.letter != 'R' && family.letter != 'M' && family.letter != 'V')
            continue;
        for (const std::string& name : FamilyFiles(family)) {
            if (EqualNoCase(GroupValue(name, family.letter, GroupNumberOf(family, name), "ID"), deletedSource))
                plan.removed.push_back(name);
        }
    }
}

// The link names that groups staying in the document still name.
std::vector<std::string> RemainingReferences(const ReindexPlan& plan, const std::vector<std::string>& candidates)
{
    std::vector<std::string> references;
    const auto staying = [&plan](const std::string& name) {
        return std::find(plan.removed.begin(), plan.removed.end(), name) == plan.removed.end();
    };
    for (const Family& family : kFamilies) {
        for (const std::string& name : FamilyFiles(family)) {
            std::vector<std::string> values;
            if (family.letter == 'M' && staying(name))
                values = ValuesOf(name, {"BB\\DLN", "SI\\DLN-#"});
            else if (family.letter == 'R' && staying(name))
                values = ValuesOf(name, {"CDLN-#", "BDLN-#", "PDLN-#"});
            else if (family.letter == 'P' &&
                     !Contains(candidates, GroupValue(name, 'P', GroupNumberOf(family, name), "DLN")))
                values = ValuesOf(name, {"AEF\\DLN-#", "ADM\\DMN-#"});
            references.insert(references.end(), values.begin(), values.end());
        }
    }
    return references;
}

// Link groups (P, D, B, A, S) of the deleted source's links that nothing else names.
void PlanLinkGroups(const std::vector<std::string>& deletedLinks, ReindexPlan& plan)
{
    if (deletedLinks.empty())
        return;
    const std::vector<std::string> references = RemainingReferences(plan, deletedLinks);
    std::vector<std::string> orphans;
    for (const std::string& link : deletedLinks) {
        if (!Contains(references, link))
            orphans.push_back(link);
    }
    if (orphans.empty())
        return;
    for (const Family& family : kFamilies) {
        if (std::string_view("PABDS").find(family.letter) == std::string_view::npos)
            continue;
        for (const std::string& name : FamilyFiles(family)) {
            if (Contains(orphans, GroupValue(name, family.letter, GroupNumberOf(family, name), "DLN")))
                plan.removed.push_back(name);
        }
    }
}

// The renumbering of one family once the removed files are gone.
void PlanRenumbering(const Family& family, ReindexPlan& plan)
{
    int next = 0;
    for (const std::string& name : FamilyFiles(family)) {
        if (std::find(plan.removed.begin(), plan.removed.end(), name) != plan.removed.end())
            continue;
        ++next;
        const std::string target = NumberedWorkFileName(family.format, next);
        if (target != name)
            plan.renamed.push_back({name, target, next, family.letter, GroupNumberOf(family, name)});
    }
}

// Writes the renumbered copies into the scratch folder; false when one could not be made.
[[nodiscard]] bool StageCopies(UserInteraction* ui, const ReindexPlan& plan)
{
    for (const Renaming& renaming : plan.renamed) {
        SetStatusText(ui, 2, FormatText("Renumbering TMATS %c group indexes", renaming.letter));
        const std::string copy = WorkFilePath("%s/%s", kScratchFolder, renaming.to.c_str());
        if (!CopyFileChecked(ui, WorkFilePath("%s", renaming.from.c_str()), copy) ||
            !Reader().RenumberGroup(copy, renaming.number))
            return false;
    }
    return true;
}

[[nodiscard]] bool MoveFile(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// Puts the originals aside and the staged copies in place; on a failure every original comes back.
[[nodiscard]] bool CommitPlan(const ReindexPlan& plan)
{
    std::vector<std::string> setAside;
    std::vector<std::string> placed;
    bool ok = true;
    const auto setAsideOne = [&](const std::string& name) {
        ok = ok && MoveFile(WorkFilePath("%s", name.c_str()), WorkFilePath("%s/%s", kOriginalsFolder, name.c_str()));
        if (ok)
            setAside.push_back(name);
    };
    for (const std::string& name : plan.removed)
        setAsideOne(name);
    for (const Renaming& renaming : plan.renamed)
        setAsideOne(renaming.from);
    for (const Renaming& renaming : plan.renamed) {
        ok = ok && MoveFile(WorkFilePath("%s/%s", kScratchFolder, renaming.to.c_str()),
                            WorkFilePath("%s", renaming.to.c_str()));
        if (ok)
            placed.push_back(renaming.to);
    }
    if (ok)
        return true;
    for (const std::string& name : placed)
        (void)std::remove(WorkFilePath("%s", name.c_str()).c_str());
    for (const std::string& name : setAside)
        (void)MoveFile(WorkFilePath("%s/%s", kOriginalsFolder, name.c_str()), WorkFilePath("%s", name.c_str()));
    return false;
}

// Stages and commits |plan| inside a fresh scratch folder, which is removed afterwards.
[[nodiscard]] bool ExecutePlan(UserInteraction* ui, const ReindexPlan& plan)
{
    if (plan.removed.empty() && plan.renamed.empty())
        return true;
    const std::string scratch = WorkFilePath("%s", kScratchFolder);
    if (scratch.empty())
        return false;
    DeleteFolderTree(scratch);
    bool ok = CreateFolderTree(WorkFilePath("%s", kOriginalsFolder));
    ok = ok && StageCopies(ui, plan);
    ok = ok && CommitPlan(plan);
    DeleteFolderTree(scratch);
    return ok;
}

}  // namespace

std::vector<std::string> CollectDataSourceLinks(UserInteraction* ui, const std::string& name)
{
    (void)ui;
    std::vector<std::string> links;
    for (const Family& family : kFamilies) {
        if (family.letter != 'R' && family.letter != 'M')
            continue;
        for (const std::string& file : FamilyFiles(family)) {
            if (!EqualNoCase(GroupValue(file, family.letter, GroupNumberOf(family, file), "ID"), name))
                continue;
            const std::vector<std::string> values = family.letter == 'M'
                                                        ? ValuesOf(file, {"BB\\DLN", "SI\\DLN-#"})
                                                        : ValuesOf(file, {"CDLN-#", "BDLN-#", "PDLN-#"});
            for (const std::string& value : values) {
                if (!Contains(links, value))
                    links.push_back(value);
            }
        }
    }
    return links;
}

bool ReindexTmatsSections(UserInteraction* ui, const std::string& deletedSource,
                          const std::vector<std::string>& deletedLinks, std::vector<GroupRenumbering>* renumbered)
{
    SetStatusText(ui, 2, "Re-Indexing all TMATS sections");
    if (ui != nullptr)
        ui->SetWaitCursor(true);
    ReindexPlan plan;
    PlanSourceGroups(deletedSource, plan);
    PlanLinkGroups(deletedLinks, plan);
    for (const Family& family : kFamilies)
        PlanRenumbering(family, plan);
    const bool ok = ExecutePlan(ui, plan);
    if (!ok)
        (void)DisplayMessage(ui, "Unable to renumber the TMATS groups. The document was left as it was.",
                             kCaptionVexaError, kIconExclamation);
    if (ok && renumbered != nullptr) {
        for (const Renaming& renaming : plan.renamed)
            renumbered->push_back({renaming.letter, renaming.oldNumber, renaming.number});
    }
    SetProgress(ui, -1);
    SetStatusText(ui, 2, "");
    if (ui != nullptr)
        ui->SetWaitCursor(false);
    return ok;
}

void LogGroupRenumbering(const std::vector<GroupRenumbering>& renumbered)
{
    if (renumbered.empty())
        return;
    constexpr size_t kMaxListed = 20;
    // One line per group: the messages window is as wide as the longest line.
    std::vector<std::string> lines{
        FormatText("%zu group(s) were numbered anew to close the gaps in the numbers of their kind", renumbered.size()),
        "(a group is looked up by its number up to the first one missing).",
        "They will be saved with their new numbers:"};
    for (size_t i = 0; i < renumbered.size() && i < kMaxListed; ++i) {
        const GroupRenumbering& r = renumbered[i];
        lines.push_back(FormatText("    %c-%d is now %c-%d", r.letter, r.from, r.letter, r.to));
    }
    if (renumbered.size() > kMaxListed)
        lines.push_back(FormatText("    ... and %zu more.", renumbered.size() - kMaxListed));
    WriteTextToLog(kErrorLogName, kCaptionVexaWarning, lines);
}

bool RenumberGroupIndexes(UserInteraction* ui, char letter, const char* pattern, const char* format)
{
    if (pattern == nullptr || format == nullptr || std::string_view(pattern).empty() ||
        std::string_view(pattern).back() != '*')
        return false;
    SetStatusText(ui, 2, FormatText("Renumbering TMATS %c group indexes", letter));
    ReindexPlan plan;
    PlanRenumbering(Family{letter, pattern, format}, plan);
    const bool ok = ExecutePlan(ui, plan);
    SetStatusText(ui, 2, "");
    return ok;
}

}  // namespace vexa

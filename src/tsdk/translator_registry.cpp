// src/tsdk/translator_registry.cpp: the table of installed converters, empty at start.
#include "tsdk/translator_registry.h"

#include <array>
#include <optional>
#include <utility>

namespace vexa {
namespace {

std::array<std::optional<TranslatorEntry>, kTranslatorTargetCount>& Installed()
{
    static std::array<std::optional<TranslatorEntry>, kTranslatorTargetCount> installed;
    return installed;
}

size_t Slot(TranslatorTarget target)
{
    return static_cast<size_t>(target);
}

}  // namespace

const TranslatorEntry* FindTranslator(TranslatorTarget target)
{
    const std::optional<TranslatorEntry>& entry = Installed().at(Slot(target));
    return entry ? &*entry : nullptr;
}

void InstallTranslator(TranslatorTarget target, TranslatorEntry entry)
{
    Installed().at(Slot(target)) = std::move(entry);
}

void ResetTranslators()
{
    for (std::optional<TranslatorEntry>& entry : Installed())
        entry.reset();
}

}  // namespace vexa

// src/app/translator_kit.h: the program's parser kit as the kit a translator run hands its converter.
#pragma once

#include <memory>

#include "tsdk/translator_run.h"

namespace vexa {

/// The program's parser kit (TranslatorSdk of instance |instance|) behind a translator run's interface.
[[nodiscard]] std::unique_ptr<ParserKit> MakeTranslatorParserKit(int instance = 1);

/// |maker| when the converter brings one, else the program's kit of instance 1.
[[nodiscard]] ParserKitMaker TranslatorKitMaker(const ParserKitMaker& maker);

}  // namespace vexa

// src/app/translator_kit.cpp: the program's parser kit as the kit a translator run hands its converter.
#include "app/translator_kit.h"

#include <string>

#include "parserkit/translator_sdk.h"

namespace vexa {
namespace {

// The run passes no progress callback: the busy popup shows that it works, and its Cancel button is
// polled through the owner of the parse.
class SdkParserKit final : public ParserKit {
public:
    explicit SdkParserKit(int instance) : sdk_(instance) {}
    bool ParseTmatsFile(UserInteraction* ui, FileStream* log, const std::string& tmatsPath) override
    {
        return sdk_.ParseTmatsFile(ui, log, tmatsPath, nullptr);
    }
    void Reset() override { sdk_.Reset(); }
    int GetNumberOfPcmStreams() const override { return sdk_.GetNumberOfPcmStreams(); }
    std::string GetDataLinkName(int stream) const override { return sdk_.GetDataLinkName(stream); }
    TranslatorSdk& Sdk() override { return sdk_; }

private:
    TranslatorSdk sdk_;
};

}  // namespace

std::unique_ptr<ParserKit> MakeTranslatorParserKit(int instance)
{
    return std::make_unique<SdkParserKit>(instance);
}

ParserKitMaker TranslatorKitMaker(const ParserKitMaker& maker)
{
    if (maker)
        return maker;
    return [] { return MakeTranslatorParserKit(1); };
}

}  // namespace vexa

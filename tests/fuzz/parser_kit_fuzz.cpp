// tests/fuzz/parser_kit_fuzz.cpp: the parser kit over any bytes: the split, every stream made current
// with its measurements built, every measurement's cells and masks asked for, then the reset, which
// must leave none of the kit's files behind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "document/work_folder.h"
#include "fuzz/fuzz_env.h"
#include "parserkit/translator_sdk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexa;
    fuzz::StartInput();
    const std::string path = fuzz::FuzzEnvironment::Get().InputFile("KIT.TMA");
    fuzz::WriteInput(path, data, size);
    {
        TranslatorSdk kit;
        FileStream log = FileStream::Open(fuzz::FuzzEnvironment::Get().InputFile("kit.log"), "w");
        if (kit.ParseTmatsFile(nullptr, &log, path)) {
            fuzz::Check(kit.GetNumberOfPcmStreams() <= static_cast<int>(size), "more streams than bytes");
            for (int s = 1; s <= kit.GetNumberOfPcmStreams(); ++s) {
                PcmFormatInfo info;
                if (!kit.ParseTmatsPcmFormatInfo(s, &info))
                    continue;
                if (kit.IsCurrentStream1553()) {
                    // A bus stream: one record per bus measurement, each answering for its nine locations.
                    (void)kit.InitMeasurements(kit.GetDataLinkName(s), nullptr, nullptr, nullptr);
                    const BusSet1553* set = kit.GetBusSet();
                    fuzz::Check(set == nullptr || set->CountMeasurements() == kit.GetNumberOfMeasurements(),
                                "the bus measurements and the records differ in number");
                    for (int m = 1; m <= kit.GetNumberOfMeasurements(); ++m) {
                        for (int l = 0; l <= 8; ++l) {
                            Sdk1553MeasurementInfo bus;
                            std::string mask;
                            fuzz::Check(kit.Get1553MeasurementInfo(m, l, false, false, bus),
                                        "a bus measurement refuses a location index");
                            fuzz::Check(kit.GetMeasurementBitMask(m, l, mask, true) && mask.size() <= 64,
                                        "a bus mask is refused or too long");
                        }
                        (void)kit.Find1553Measurement(0, 1, 1);
                    }
                    continue;
                }
                (void)kit.InitMeasurements(kit.GetDataLinkName(s), nullptr, nullptr, nullptr);
                for (int k = 0; k < kit.GetNumberOfAsyncFormats(s); ++k) {
                    std::vector<int> words;
                    if (!kit.GetAsyncFormatWordPositions(s, k, words))
                        continue;
                    for (const int w : words) {
                        int length = 0;
                        std::string mask;
                        std::vector<AsyncFrameDefinition> frames;
                        fuzz::Check(kit.GetAsyncFormatLocation(s, k, w, length, mask, frames) && !frames.empty(),
                                    "a listed word of an asynchronous format has no location");
                        (void)kit.FindAsyncFormatAtCell(w, frames.front().startFrame, s);
                    }
                }
                const int measurements = kit.GetNumberOfMeasurements();
                for (int m = 1; m <= measurements; ++m) {
                    std::vector<int> words;
                    std::vector<int> frames;
                    const int cells = kit.ListMeasurementCells(m, &words, &frames);
                    for (int i = 0; i < cells; ++i) {
                        uint64_t mask = 0;
                        fuzz::Check(kit.GetCellBitMask(m, words[static_cast<size_t>(i)],
                                                       frames[static_cast<size_t>(i)], mask),
                                    "a cell of a measurement has no mask for it");
                    }
                    (void)kit.GetMeasurementWordLength(m);
                }
                for (int f = 1; f <= kit.GetMinorFramesPerMajorFrame(); ++f) {
                    for (int w = 1; w <= kit.GetWordsPerMinorFrame(); ++w) {
                        for (int k = 0; k < kit.GetCellMeasurementCount(w, f); ++k) {
                            const int m = kit.GetCellMeasurement(w, f, k);
                            fuzz::Check(m >= 1 && m <= measurements, "a cell names a measurement that is not there");
                        }
                    }
                }
            }
        }
        kit.Reset();
        fuzz::ExpectEmptyFolder(WorkFolderPath(), "the parser kit's reset");
    }
    std::remove(path.c_str());
    return 0;
}

// tests/conversion/conversion_pages_test.cpp: the editor pages read from and saved into the scratch, and
// what the C groups then say.
#include "conversion/conversion_pages.h"

#include <functional>

#include "conversion/conversion_edit.h"
#include "conversion_fixture.h"

namespace vexa::test {
namespace {

class ConversionPagesTest : public ConversionTest {
protected:
    // One edit as the editor runs it: begin, read the pages, let |change| act on them, save, commit, end.
    void Edit(const std::string& name, int edition, const std::function<void(ConversionPageValues&)>& change)
    {
        ASSERT_TRUE(BeginConversionEdit(nullptr, name, nullptr)) << name;
        ConversionPageValues values;
        ASSERT_TRUE(ReadConversionPageValues(name, edition, true, &values)) << name;
        if (change)
            change(values);
        ASSERT_TRUE(SaveDataConversionPages(nullptr, name, edition, values)) << name;
        ASSERT_TRUE(CommitConversionEdit(name)) << name;
        EndConversionEdit(name);
    }
    void Cancel(const std::string& name, int edition, const std::function<void(ConversionPageValues&)>& change)
    {
        ASSERT_TRUE(BeginConversionEdit(nullptr, name, nullptr)) << name;
        ConversionPageValues values;
        ASSERT_TRUE(ReadConversionPageValues(name, edition, true, &values)) << name;
        change(values);
        ASSERT_TRUE(SaveDataConversionPages(nullptr, name, edition, values)) << name;
        EndConversionEdit(name);
    }
    [[nodiscard]] std::string StoreBytes() const
    {
        std::string all;
        for (long n = 0; n < CountConversionFiles(Folder()); ++n)
            all += Bytes(ConversionFileName(n)) + "\n--\n";
        return all;
    }
};

TEST_F(ConversionPagesTest, EveryGroupConfirmedWithoutChangeIsWrittenBackUnchanged)
{
    for (const int edition : {2011, 1996}) {
        SCOPED_TRACE(edition);
        Globals().documentEdition = edition;
        WriteScratch(ReadFileBytes(FixturePath("conversion/many_groups.scratch")));
        ASSERT_TRUE(LoadConversionStore(nullptr, edition));
        const std::string before = WrittenGroups();
        const std::vector<std::string> names = AllNames();
        ASSERT_GE(names.size(), 15u);
        for (const std::string& name : names)
            Edit(name, edition, nullptr);
        EXPECT_EQ(WrittenGroups(), before);
        for (long n = CountConversionFiles(Folder()) - 1; n >= 0; --n)
            std::filesystem::remove(StorePath(n));
        DiscardAllProfiles();
    }
}

TEST_F(ConversionPagesTest, CancelLeavesTheStoreByteIdentical)
{
    WriteScratch(ReadFileBytes(FixturePath("conversion/many_groups.scratch")));
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    const std::string before = StoreBytes();
    for (const std::string& name : AllNames())
        Cancel(name, 2011, [](ConversionPageValues& v) {
            v.mn1 = "changed";
            v.inFlight.clear();
            v.comment = "other";
        });
    EXPECT_EQ(StoreBytes(), before);
    EXPECT_FALSE(Exists(kConversionScratch));
}

// One change on the pages and the C group that the save then writes: each expected text is the group
// before the edit with exactly that change.
struct ChangeCase {
    const char* what;
    const char* store;  // store file 0
    int edition;
    std::function<void(ConversionPageValues&)> change;
    const char* expected;
};

TEST_F(ConversionPagesTest, TheWrittenGroupHoldsExactlyTheChange)
{
    const char* const kEntry =
        "[X]\nTRD4=U\nMN1=old\nMN4=ANA\nBFM=FPT\nFPF=IEEE_32\nMC\\N=N\nMA\\N=2\nMA1-1=a\nMA2-1=1\nMA3-1=b\n"
        "MA1-2=c\nMA2-2=2\nMA3-2=d\nSR=100\nDCT=COE\nCO\\N=1\nCO1=N\nCO=0.0\nCO-1=1.0\n";
    const char* const kHead = "C-1\\DCN:X;\r\nC-1\\TRD4:";
    const ChangeCase kCases[] = {
        {"description", kEntry, 2011, [](ConversionPageValues& v) { v.mn1 = "new text"; },
         "U;\r\nC-1\\MN1:new text;\r\nC-1\\MN4:ANA;\r\nC-1\\BFM:FPT;\r\nC-1\\FPF:IEEE_32;\r\nC-1\\MC\\N:N;\r\n"
         "C-1\\MA\\N:2;\r\nC-1\\MA1-1:a;\r\nC-1\\MA2-1:1;\r\nC-1\\MA3-1:b;\r\nC-1\\MA1-2:c;\r\nC-1\\MA2-2:2;\r\n"
         "C-1\\MA3-2:d;\r\nC-1\\SR:100;\r\nC-1\\DCT:COE;\r\nC-1\\PS\\N:0;\r\nC-1\\PS1:N;\r\nC-1\\PS2:1;\r\n"
         "C-1\\CO\\N:1;\r\nC-1\\CO1:N;\r\nC-1\\CO:0.0;\r\nC-1\\CO-1:1.0;\r\n"},
        {"second ambient row deleted, an in-flight row added", kEntry, 2011,
         [](ConversionPageValues& v) {
             v.ambient.pop_back();
             v.inFlight.push_back({"s", "7", "e"});
         },
         "U;\r\nC-1\\MN1:old;\r\nC-1\\MN4:ANA;\r\nC-1\\BFM:FPT;\r\nC-1\\FPF:IEEE_32;\r\nC-1\\MC\\N:1;\r\n"
         "C-1\\MC1-1:s;\r\nC-1\\MC2-1:7;\r\nC-1\\MC3-1:e;\r\nC-1\\MA\\N:1;\r\nC-1\\MA1-1:a;\r\nC-1\\MA2-1:1;\r\n"
         "C-1\\MA3-1:b;\r\nC-1\\SR:100;\r\nC-1\\DCT:COE;\r\nC-1\\PS\\N:0;\r\nC-1\\PS1:N;\r\nC-1\\PS2:1;\r\n"
         "C-1\\CO\\N:1;\r\nC-1\\CO1:N;\r\nC-1\\CO:0.0;\r\nC-1\\CO-1:1.0;\r\n"},
        {"binary format away from float drops the float format, classification and link type", kEntry, 2011,
         [](ConversionPageValues& v) {
             v.binaryFormat = "TWO's Complement";
             v.classification = "SR   - Secret (TM)";
             v.linkType = "PCM";
         },
         "SR;\r\nC-1\\MN1:old;\r\nC-1\\MN4:PCM;\r\nC-1\\BFM:TWO;\r\nC-1\\MC\\N:N;\r\n"
         "C-1\\MA\\N:2;\r\nC-1\\MA1-1:a;\r\nC-1\\MA2-1:1;\r\nC-1\\MA3-1:b;\r\nC-1\\MA1-2:c;\r\nC-1\\MA2-2:2;\r\n"
         "C-1\\MA3-2:d;\r\nC-1\\SR:100;\r\nC-1\\DCT:COE;\r\nC-1\\PS\\N:0;\r\nC-1\\PS1:N;\r\nC-1\\PS2:1;\r\n"
         "C-1\\CO\\N:1;\r\nC-1\\CO1:N;\r\nC-1\\CO:0.0;\r\nC-1\\CO-1:1.0;\r\n"},
        {"type none with a line-broken description and a sample rate removed", kEntry, 2011,
         [](ConversionPageValues& v) {
             v.conversionType = "NON - None";
             v.mn1 = "two\r\nlines";
             v.sampleRate.clear();
         },
         "U;\r\nC-1\\MN1:two\r\nlines;\r\nC-1\\MN4:ANA;\r\nC-1\\BFM:FPT;\r\nC-1\\FPF:IEEE_32;\r\nC-1\\MC\\N:N;\r\n"
         "C-1\\MA\\N:2;\r\nC-1\\MA1-1:a;\r\nC-1\\MA2-1:1;\r\nC-1\\MA3-1:b;\r\nC-1\\MA1-2:c;\r\nC-1\\MA2-2:2;\r\n"
         "C-1\\MA3-2:d;\r\nC-1\\DCT:NON;\r\n"},
        {"voice in 1996 is stored as none and drops the video keys",
         "[X]\nTRD4=OTH\nDCT=NON\nVOI\\E=CVSD\nVID\\E=old\nMA1=p\n", 1996,
         [](ConversionPageValues& v) {
             EXPECT_EQ(v.conversionType, "VOI - Voice");
             EXPECT_EQ(v.classification, "OTH  - Other");
             v.ambient.clear();
         },
         "OTH;\r\nC-1\\MC\\N:N;\r\nC-1\\DCT:NON;\r\nC-1\\VOI\\E:CVSD;\r\n"},
    };
    for (const ChangeCase& c : kCases) {
        SCOPED_TRACE(c.what);
        Globals().documentEdition = c.edition;
        Write(ConversionFileName(0), c.store);
        DiscardAllProfiles();
        Edit("X", c.edition, c.change);
        EXPECT_EQ(WrittenGroups(), std::string(kHead) + c.expected);
        std::string path;
        ASSERT_TRUE(FindConversionFile("X", &path));
        EXPECT_EQ(ReadConversionValue("X", kKeyChg, "", path), "1");
    }
}

TEST_F(ConversionPagesTest, UnknownStoredChoicesAreKept)
{
    Write(ConversionFileName(0), "[X]\nTRD4=ZZ\nMN4=WIRE\nBFM=XYZ\nDCT=QQQ\n");
    Edit("X", 2011, [](ConversionPageValues& v) {
        EXPECT_TRUE(v.classification.empty());
        EXPECT_TRUE(v.binaryFormat.empty());
        EXPECT_TRUE(v.conversionType.empty());
    });
    EXPECT_EQ(WrittenGroups(), "C-1\\DCN:X;\r\nC-1\\TRD4:ZZ;\r\nC-1\\MN4:WIRE;\r\nC-1\\BFM:XYZ;\r\nC-1\\MC\\N:N;\r\n"
                               "C-1\\MA\\N:N;\r\nC-1\\DCT:QQQ;\r\n");
}

TEST_F(ConversionPagesTest, TheCommentTagIsHeldApartAndStoredAgain)
{
    Write(ConversionFileName(0), "[X]\nDCT=NON\nCOM=[VEXA:RCal=9]first\x14\x15second\n");
    Edit("X", 2011, [](ConversionPageValues& v) {
        EXPECT_EQ(v.comment, "first\r\nsecond");
        v.comment = "replaced";
    });
    std::string path;
    ASSERT_TRUE(FindConversionFile("X", &path));
    EXPECT_EQ(GetConversionComment("X", Folder(), false), "[VEXA:RCal=9]replaced");
    EXPECT_EQ(ReadConversionValue("X", kKeyVexaCmd, "", path), "RCal=9");
}

TEST_F(ConversionPagesTest, AnEditedCoefficientConversionGoesIntoTheUpdateFile)
{
    Write(ConversionFileName(0), "[X]\nDCT=COE\nCO\\N=2\nCO=1.0\nCO-1=2.0\nCO-2=0.5\n"
                                 "[Y]\nDCT=COE\nCO\\N=1\nCO=3\nCO-1=4\n");
    const std::string update = settings_.File("update.txt");
    SetSetting("EnableUpd", "1");
    SetSetting("UpdPath", update);
    SetSetting("UpdAppend", "0");
    Edit("X", 2011, [](ConversionPageValues& v) { v.mn3 = "volts"; });
    (void)WrittenGroups();
    FinishConversionSave(nullptr, true);
    std::string text = ReadFileBytes(update);
    const std::string mark = "Editor. Date: ";
    const std::size_t at = text.find(mark);
    ASSERT_NE(at, std::string::npos) << text;
    text = text.substr(0, at + mark.size()) + "<stamp>" + text.substr(text.find("\r\n", at));
    // Only the edited entry, coefficients from the highest power down to the offset.
    EXPECT_EQ(text, "\r\n* These items added by Vexa-9 TMATS Editor. Date: <stamp>\r\nX, 0.5, 2.0, 1.0\r\n\r\n");
}

}  // namespace
}  // namespace vexa::test

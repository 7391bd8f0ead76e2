// tests/toolkit/xml_document_test.cpp: loading, refusing, selecting with bound values, fragments and saving.
#include "toolkit/xml_document.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_user_interaction.h"
#include "support/other_user.h"
#include "support/test_env.h"

namespace vexa {
namespace {

using test::FakeUserInteraction;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

TEST(XmlDocument, AbsentFileStartsEmptyAndIsCreatedByTheFirstSave)
{
    TempDir dir;
    const std::string path = dir.File("db.xml");
    {
        XmlDocument doc;
        ASSERT_TRUE(doc.Load(nullptr, path, "", "Tmats"));
        EXPECT_STREQ(doc.Root().name(), "Tmats");
        EXPECT_FALSE(doc.Root().first_child());
        EXPECT_FALSE(std::filesystem::exists(path));  // nothing changed: nothing written
        XmlFragment fragment;
        fragment.Begin("G");
        fragment.AddText("Name", "T1");
        fragment.End();
        ASSERT_TRUE(doc.AppendXmlText(fragment.Text()));
        EXPECT_TRUE(doc.IsModified());
    }
    XmlDocument again;
    ASSERT_TRUE(again.Load(nullptr, path, "", "Tmats"));
    EXPECT_EQ(XmlDocument::NodeText(again.SelectNode("/Tmats/G/Name")), "T1");
}

TEST(XmlDocument, FileThatDoesNotParseIsReportedAndNeverWrittenOver)
{
    const struct {
        const char* name;
        const char* bytes;
    } cases[] = {
        {"not well-formed", "<Vexa><Measurement></Vexa>"},
        {"other root", "<Other/>"},
        {"text only", "just text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("db.xml");
        WriteFileBytes(path, c.bytes);
        FakeUserInteraction ui;
        ui.Expect("Unable to load xml data from: '" + path + "'\n\nReason: ");
        {
            XmlDocument doc;
            EXPECT_FALSE(doc.Load(&ui, path, "Vexa-9", "Vexa"));
            EXPECT_FALSE(doc.IsLoaded());
            EXPECT_FALSE(doc.AppendXmlText("<Measurement/>"));
        }
        EXPECT_EQ(ui.Messages().at(0).caption, "Vexa-9");
        EXPECT_EQ(ReadFileBytes(path), c.bytes);
    }
}

// A path that names no file of data is refused with the true reason, not the parser's.
TEST(XmlDocument, FolderOrDeviceIsRefusedWithItsReason)
{
    TempDir dir;
    std::filesystem::create_directory(dir.File("db.xml"));
    for (const auto& [path, reason] : {std::pair<std::string, std::string>{dir.File("db.xml"), "It is a folder."},
                                       {"/dev/zero", "It is not a regular file."}}) {
        SCOPED_TRACE(path);
        FakeUserInteraction ui;
        ui.Expect("Unable to load xml data from: '" + path + "'\n\nReason: " + reason);
        XmlDocument doc;
        EXPECT_FALSE(doc.Load(&ui, path, "", "Vexa"));
        EXPECT_TRUE(ui.AllExpectationsMet());
    }
}

// A file there that this user may not read says so, not that it was not found. Run as a user without
// privileges (root reads any file).
TEST(XmlDocument, AFileThatMayNotBeReadSaysSo)
{
    if (!test::UnprivilegedUserAvailable())
        GTEST_SKIP() << "no user without privileges can be had here";
    TempDir dir;
    const std::string folder = dir.File("dbs");
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/db.xml";
    WriteFileBytes(path, "<Vexa/>");
    const bool ran = test::RunAsUnprivilegedUser(
        [&] {
            if (::chmod(path.c_str(), 0200) != 0)
                return false;
            FakeUserInteraction ui;
            ui.AllowAnyMessage();
            XmlDocument doc;
            return !doc.Load(&ui, path, "", "Vexa") && ui.Messages().size() == 1 &&
                   ui.Messages()[0].text == "Unable to load xml data from: '" + path + "'\n\nReason: Permission denied";
        },
        {folder});
    EXPECT_TRUE(ran);
}

TEST(XmlDocument, EntitiesOfADoctypeAreNeitherLoadedNorExpanded)
{
    TempDir dir;
    const std::string secret = dir.File("secret.txt");
    WriteFileBytes(secret, "SECRET");
    const std::string path = dir.File("db.xml");
    WriteFileBytes(path, "<?xml version=\"1.0\"?>\n<!DOCTYPE Vexa [<!ENTITY e SYSTEM \"file://" + secret +
                             "\"><!ENTITY i \"INTERNAL\">]>\n<Vexa><Name>&e;&i;&amp;</Name></Vexa>");
    XmlDocument doc;
    ASSERT_TRUE(doc.Load(nullptr, path, "", "Vexa"));
    const std::string text = XmlDocument::NodeText(doc.SelectNode("/Vexa/Name"));
    EXPECT_EQ(text.find("SECRET"), std::string::npos);
    EXPECT_EQ(text.find("INTERNAL"), std::string::npos);
}

TEST(XmlDocument, BoundValuesSelectExactlyWhateverCharactersTheyHold)
{
    XmlDocument doc;
    doc.Reset("", "Vexa");
    const char* names[] = {"plain", "a\"b", "it's", "x' or '1'='1", "<&>", "caf\xE9"};
    for (const char* name : names) {
        XmlFragment fragment;
        fragment.Begin("Measurement");
        fragment.AddText("Name", name);
        fragment.End();
        ASSERT_TRUE(fragment.Valid());
        ASSERT_TRUE(doc.AppendXmlText(fragment.Text())) << name;
    }
    for (const char* name : names) {
        XmlVariables variables;
        variables.Text("name", name);
        const pugi::xpath_node_set found = doc.Select("/Vexa/Measurement[Name = $name]", &variables);
        ASSERT_EQ(found.size(), 1u) << name;
        EXPECT_EQ(XmlDocument::NodeText(found.first().node().child("Name")), name);
    }
    XmlVariables variables;
    variables.Text("name", "x");
    EXPECT_EQ(doc.Select("/Vexa/Measurement[Name = $nope]", &variables).size(), 0u);  // bad expression: no nodes
    EXPECT_EQ(doc.RemoveNodes("/Vexa/Measurement[Name = $name]", &variables.Text("name", "a\"b")), 1);
    EXPECT_EQ(doc.Select("/Vexa/Measurement").size(), 5u);
}

TEST(XmlDocument, FragmentEscapesTextsAndAttributesAndRefusesBadNames)
{
    XmlFragment fragment;
    EXPECT_EQ(fragment.Depth(), 0);
    fragment.End();  // nothing open: nothing written
    EXPECT_EQ(fragment.Text(), "");
    fragment.Begin("Measurement", {{"Type", "a\"<b>&\tc"}});
    fragment.AddText("Empty", "");
    fragment.AddText("Name", "T1");
    fragment.End();
    EXPECT_EQ(fragment.Text(), "\n\t<Measurement Type=\"a&quot;&lt;b&gt;&amp;&#9;c\">\n\t\t<Name>T1</Name>\n\t</Measurement>");
    XmlDocument doc;
    doc.Reset("", "Vexa");
    const pugi::xml_node added = doc.AppendXmlText(fragment.Text());
    ASSERT_TRUE(added);
    EXPECT_EQ(XmlDocument::GetAttribute(added, "TYPE"), "a\"<b>&\tc");
    EXPECT_EQ(XmlDocument::GetAttribute(added, "Absent", "default"), "default");

    XmlFragment bad;
    bad.Begin("1st");
    EXPECT_FALSE(bad.Valid());
    XmlFragment badAttribute;
    badAttribute.Begin("ok", {{"a b", "v"}});
    EXPECT_FALSE(badAttribute.Valid());
}

TEST(XmlDocument, FailedAppendChangesNothing)
{
    XmlDocument doc;
    doc.Reset("", "Vexa");
    EXPECT_FALSE(doc.AppendXmlText("<a><b></a>"));
    EXPECT_FALSE(doc.AppendXmlText(""));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.Root().first_child());
}

TEST(XmlDocument, TextsOfEveryByteSurviveASaveAndALoad)
{
    TempDir dir;
    const std::string path = dir.File("bytes.xml");
    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        all += static_cast<char>(byte);
    {
        XmlDocument doc;
        ASSERT_TRUE(doc.Load(nullptr, path, "", "Vexa"));
        XmlFragment fragment;
        fragment.Begin("Measurement");
        fragment.AddText("Name", all);
        fragment.End();
        ASSERT_TRUE(doc.AppendXmlText(fragment.Text()));
        std::string reason;
        ASSERT_TRUE(doc.Save(&reason)) << reason;
        EXPECT_FALSE(doc.IsModified());
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }
    XmlDocument doc;
    ASSERT_TRUE(doc.Load(nullptr, path, "", "Vexa"));
    EXPECT_EQ(XmlDocument::NodeText(doc.SelectNode("/Vexa/Measurement/Name")), all);
}

TEST(XmlDocument, SaveIntoAMissingFolderFailsWithAReason)
{
    TempDir dir;
    XmlDocument doc;
    doc.Reset(dir.File("missing/db.xml"), "Vexa");
    doc.SetModified();
    std::string reason;
    EXPECT_FALSE(doc.Save(&reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(doc.IsModified());
    doc.ClearModified();  // the destructor has nothing to report
}

TEST(XmlDocument, NodeTextJoinsAllDescendantText)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadText("<Vexa><a>x<b>y<c>z</c></b>w</a><d/></Vexa>"));
    EXPECT_EQ(XmlDocument::NodeText(doc.SelectNode("/Vexa/a")), "xyzw");
    EXPECT_EQ(XmlDocument::NodeText(doc.SelectNode("/Vexa/d")), "");
    EXPECT_EQ(XmlDocument::NodeText(pugi::xml_node()), "");
    EXPECT_TRUE(doc.SetText(doc.SelectNode("/Vexa/d"), "new & <text>"));
    EXPECT_TRUE(doc.SetAttribute(doc.SelectNode("/Vexa/d"), "N", "1"));
    EXPECT_TRUE(doc.SetAttribute(doc.SelectNode("/Vexa/d"), "n", "2"));
    EXPECT_EQ(doc.ToText().find("<d N=\"2\">new &amp; &lt;text&gt;</d>") != std::string::npos, true) << doc.ToText();
}

}  // namespace
}  // namespace vexa

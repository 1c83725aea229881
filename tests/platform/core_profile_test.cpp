#include "platform/core/Profile.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/common/TempDir.h"

namespace {

class ProfileTest : public ::testing::Test {
protected:
    TempDir m_tmp;
    std::string m_file = m_tmp.file("test.ini");

    void Write(const std::string& text) { std::ofstream(m_file, std::ios::binary) << text; }
    std::string Read()
    {
        std::ifstream in(m_file, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    std::string Get(const char* section, const char* key, const char* def = "dflt", DWORD size = 256)
    {
        char buf[256] = {};
        DWORD n = GetPrivateProfileStringA(section, key, def, buf, size, m_file.c_str());
        EXPECT_EQ(n, strlen(buf));
        return buf;
    }
    // A number as the program reads it: one read of the file, then the key.
    static int GetInt(const char* section, const char* key, int def, const std::string& file)
    {
        CProfileFile f;
        if (!f.Read(file.c_str())) return def;
        return int(f.GetInt(section, key, def));
    }
};

TEST_F(ProfileTest, ReadsValuesByTheWindowsRules)
{
    Write("; comment=no\r\n"
          "top=outside\r\n"
          "[Info]\r\n"
          "  Name  =  Front door  \r\n"
          "empty=\r\n"
          "count=12abc\n"            // a LF line in a CRLF file
          "neg=-5\r\n"
          "word=abc\r\n"
          "name=second\r\n"          // only the first of two keys counts
          "\r\n"
          "[ Other ]\r\n"
          "name=other\r\n"
          "[info]\r\n"
          "late=ignored\r\n");
    struct {
        const char* section;
        const char* key;
        std::string value;
    } cases[] = {
        {"Info", "name", "Front door"},
        {"INFO", " NAME ", "Front door"},
        {"info", "empty", ""},
        {"Info", "count", "12abc"},
        {"other", "name", "other"},
        {"Info", "missing", "dflt"},
        {"Nowhere", "name", "dflt"},
        {"Info", "late", "dflt"},      // a repeated section is not searched
        {"Info", "; comment", "dflt"},
    };
    for (const auto& c : cases) EXPECT_EQ(Get(c.section, c.key), c.value) << c.section << "/" << c.key;

    EXPECT_EQ(Get("Info", "name", "", 6), "Front");  // size - 1 characters
    EXPECT_EQ(Get("Info", "missing", "default", 4), "def");
    EXPECT_EQ(Get("Info", "missing", nullptr), "");
    char one[1] = {'x'};
    EXPECT_EQ(GetPrivateProfileStringA("Info", "name", "", one, 1, m_file.c_str()), 0u);
    EXPECT_EQ(one[0], '\0');

    EXPECT_EQ(GetInt("Info", "count", 7, m_file), 12);
    EXPECT_EQ(GetInt("Info", "neg", 7, m_file), -5);
    EXPECT_EQ(GetInt("Info", "word", 7, m_file), 0);
    EXPECT_EQ(GetInt("Info", "empty", 7, m_file), 0);
    EXPECT_EQ(GetInt("Info", "missing", 7, m_file), 7);
    EXPECT_EQ(GetInt("Info", "x", 3, m_tmp.file("none.ini")), 3);
    EXPECT_EQ(Get("Info", "name", "gone", 256).size(), 10u);
}

TEST_F(ProfileTest, HugeNumbersSaturateInsteadOfOverflowing)
{
    Write("[s]\nbig=99999999999999999999\nsmall=-99999999999999999999\n");
    EXPECT_EQ(GetInt("s", "big", 0, m_file), 2147483647);
    EXPECT_EQ(GetInt("s", "small", 0, m_file), -2147483647 - 1);
}

TEST_F(ProfileTest, WriteChangesOneLineAndKeepsTheRest)
{
    const std::string head = "; settings\r\n\r\n[information]\r\nautocamera=0\r\n  AuthID = root \r\n";
    const std::string tail = "\r\n; between\r\n[Property]\r\nvolume1=\r\n";
    Write(head + tail);
    const char* f = m_file.c_str();

    ASSERT_TRUE(WritePrivateProfileStringA("Information", "authid", "admin", f));
    EXPECT_EQ(Read(), "; settings\r\n\r\n[information]\r\nautocamera=0\r\nauthid=admin\r\n" + tail);

    ASSERT_TRUE(WritePrivateProfileStringA("information", "removetimer", "20240101000000", f));
    EXPECT_EQ(Read(), "; settings\r\n\r\n[information]\r\nautocamera=0\r\nauthid=admin\r\n"
                      "removetimer=20240101000000\r\n" + tail);

    ASSERT_TRUE(WritePrivateProfileStringA("new", "k", "v", f));
    EXPECT_EQ(Read(), "; settings\r\n\r\n[information]\r\nautocamera=0\r\nauthid=admin\r\n"
                      "removetimer=20240101000000\r\n" + tail + "[new]\r\nk=v\r\n");

    ASSERT_TRUE(WritePrivateProfileStringA("information", "AUTOCAMERA", nullptr, f));
    ASSERT_TRUE(WritePrivateProfileStringA("information", "nothing", nullptr, f));
    EXPECT_EQ(Read().find("autocamera"), std::string::npos);
    EXPECT_EQ(Get("information", "authid"), "admin");
}

TEST_F(ProfileTest, WriteCreatesFilesOwnerOnlyAndFollowsTheirLineEnds)
{
    const char* f = m_file.c_str();
    ASSERT_TRUE(WritePrivateProfileStringA("a", "k", "1", f));
    EXPECT_EQ(Read(), "[a]\r\nk=1\r\n");
    struct stat st{};
    stat(f, &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    Write("[a]\nk=1");  // LF only, no final line end
    ASSERT_TRUE(WritePrivateProfileStringA("a", "j", "2", f));
    ASSERT_TRUE(WritePrivateProfileStringA("b", "k", "3", f));
    EXPECT_EQ(Read(), "[a]\nk=1\nj=2\n[b]\nk=3\n");

    Write("[a]\r\nk=1\r");  // a bare CR at the very end
    ASSERT_TRUE(WritePrivateProfileStringA("b", "k", "3", f));
    EXPECT_EQ(Read(), "[a]\r\nk=1\r\n[b]\r\nk=3\r\n");

    Write("[a]\nk=1\r\r");  // two: the first stays in the value
    ASSERT_TRUE(WritePrivateProfileStringA("b", "k", "3", f));
    EXPECT_EQ(Read(), "[a]\nk=1\r\r\n[b]\nk=3\n");
    EXPECT_EQ(Get("a", "k"), "1\r");

    // A NULL value for a missing file creates nothing.
    std::string none = m_tmp.file("none.ini");
    EXPECT_TRUE(WritePrivateProfileStringA("a", "k", nullptr, none.c_str()));
    EXPECT_NE(access(none.c_str(), F_OK), 0);
}

// What a Windows editor or a damaged first line leaves in front of the first section.
TEST_F(ProfileTest, ByteOrderMarkIsSkippedAndKept)
{
    Write("\xEF\xBB\xBF[a]\r\nk=1\r\n");
    EXPECT_EQ(Get("a", "k"), "1");
    ASSERT_TRUE(WritePrivateProfileStringA("a", "j", "2", m_file.c_str()));
    EXPECT_EQ(Read(), "\xEF\xBB\xBF[a]\r\nk=1\r\nj=2\r\n");
}

TEST_F(ProfileTest, KeysBeforeEverySectionLineAreTheLeadingSectionsOnlyWhenAsked)
{
    const std::string damaged = "\x01\xfe[a\r\nk=1\r\n[b]\r\nk=2\r\n";
    Write(damaged);
    EXPECT_EQ(Get("a", "k"), "dflt") << "by the Windows rules they belong to no section";
    CProfileFile f;
    ASSERT_TRUE(f.Read(m_file.c_str(), "a"));
    char buf[16] = {};
    f.GetString("A", "k", "dflt", buf, sizeof buf);
    EXPECT_EQ(std::string(buf), "1");
    f.GetString("b", "k", "dflt", buf, sizeof buf);
    EXPECT_EQ(std::string(buf), "2");
    f.GetString("c", "k", "dflt", buf, sizeof buf);
    EXPECT_EQ(std::string(buf), "dflt");

    // A write that replaces such a key leaves the lines as they are; one that adds a
    // key puts the section line back in front of them.
    PROFILEKEY k{"k", "3"}, j{"j", "4"};
    ASSERT_TRUE(WritePrivateProfileKeys("a", &k, 1, m_file.c_str(), TRUE));
    EXPECT_EQ(Read(), "\x01\xfe[a\r\nk=3\r\n[b]\r\nk=2\r\n");
    ASSERT_TRUE(WritePrivateProfileKeys("a", &j, 1, m_file.c_str(), TRUE));
    EXPECT_EQ(Read(), "\x01\xfe[a\r\n[a]\r\nk=3\r\nj=4\r\n[b]\r\nk=2\r\n");
    EXPECT_EQ(Get("a", "k"), "3");
}

TEST_F(ProfileTest, LinkToAMissingFileIsNeitherReadNorWritten)
{
    ASSERT_EQ(symlink("gone/test.ini", m_file.c_str()), 0);
    CProfileFile f;
    EXPECT_FALSE(f.Read(m_file.c_str()));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(WritePrivateProfileStringA("a", "k", "1", m_file.c_str()));
    EXPECT_FALSE(std::filesystem::exists(m_tmp.file("gone")));

    CProfileFile none;
    EXPECT_TRUE(none.Read(m_tmp.file("none.ini").c_str()));
    EXPECT_FALSE(none.Exists());
}

TEST_F(ProfileTest, WriteRefusesTextThatWouldChangeOtherLines)
{
    Write("[a]\r\nk=1\r\n");
    const char* f = m_file.c_str();
    EXPECT_FALSE(WritePrivateProfileStringA("a", "k", "1\r\n[b]", f));
    EXPECT_FALSE(WritePrivateProfileStringA("a", "k\nx", "1", f));
    EXPECT_FALSE(WritePrivateProfileStringA("a]", "k", "1", f));
    EXPECT_FALSE(WritePrivateProfileStringA("a", "k=x", "1", f));
    EXPECT_FALSE(WritePrivateProfileStringA("a", " ", "1", f));
    EXPECT_FALSE(WritePrivateProfileStringA("a", "k", "1", m_tmp.file("no/such/dir.ini").c_str()));
    EXPECT_EQ(Read(), "[a]\r\nk=1\r\n");
}

TEST_F(ProfileTest, WriteLeavesAFileItCannotReadAsItWas)
{
    // A link that points at itself cannot be opened; as a user, neither can a file
    // without read permission. Either way the file's other keys must not be dropped.
    std::string loop = m_tmp.file("loop.ini");
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    EXPECT_FALSE(WritePrivateProfileStringA("a", "k", "1", loop.c_str()));
    char target[256] = {};
    EXPECT_EQ(readlink(loop.c_str(), target, sizeof target - 1), ssize_t(loop.size()));

    if (geteuid() != 0) {
        Write("[a]\r\nk=1\r\nother=kept\r\n");
        chmod(m_file.c_str(), 0200);
        EXPECT_FALSE(WritePrivateProfileStringA("a", "k", "2", m_file.c_str()));
        chmod(m_file.c_str(), 0600);
        EXPECT_EQ(Read(), "[a]\r\nk=1\r\nother=kept\r\n");
    }
}

} // namespace

// The one way a file is written whole: kill -9 in the middle, links, modes, and the
// clean-up of what interrupted writes leave.
#include "platform/core/FileUtil.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/common/FifoGuard.h"
#include "tests/common/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Contents(const fs::path& file)
{
    std::string back;
    platform::ReadWholeFile(file.c_str(), back);
    return back;
}

unsigned Mode(const fs::path& file)
{
    struct stat st{};
    return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// The ways the program writes: the data files, the snapshots and the autostart entry.
struct WriteWay {
    const char* name;
    platform::WholeFileWrite how;
    unsigned mode; // under a umask of 027
};

void PrintTo(const WriteWay& way, std::ostream* os) { *os << way.name; }

class WholeFile : public testing::TestWithParam<WriteWay> {
protected:
    void SetUp() override { m_umask = ::umask(027); }
    void TearDown() override { ::umask(m_umask); }

    TempDir m_tmp;
    mode_t m_umask = 0;
};

// The file is a link into real/, as a user may keep a data file elsewhere (a way that
// replaces links writes real/pic.jpg itself). Each round kills a writer while one of its
// copies is being written: the file is always one whole version, the link stays, and
// the copies left behind are found and removed.
TEST_P(WholeFile, KilledWritesLeaveOneWholeVersionAndTheirCopiesAreRemoved)
{
    const WriteWay& way = GetParam();
    const fs::path real = m_tmp.path() / "real";
    fs::create_directories(real);
    const fs::path link = m_tmp.path() / "pic.jpg";
    fs::create_symlink("real/pic.jpg", link);
    const fs::path file = way.how.followLinks ? link : real / "pic.jpg";
    const std::vector<std::string> others = {".other.jpg.12-3.part", "other.jpg.tmp-a1B2c3", "pic.jpg.tmp-a1B2c",
                                             ".pic.jpg.part", "pic.jpg.bak"};
    for (const std::string& n : others) std::ofstream(real / n) << "user's";
    const std::string a(16 << 20, 'a'), b(16 << 20, 'b');
    ASSERT_TRUE(platform::WriteFileAtomic(file.c_str(), a.data(), a.size(), way.how));

    int kills = 0, leftovers = 0;
    for (int round = 0; round < 30 && (round < 5 || leftovers == 0); ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; i ^= 1) platform::WriteFileAtomic(file.c_str(), (i ? a : b).data(), a.size(), way.how);
        }
        // Kill it while a copy of the file is there, which is mid-write.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Names(real).size() == others.size() + 1 && std::chrono::steady_clock::now() < until) {}
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        kills += WIFSIGNALED(status) ? 1 : 0;
        const std::string now = Contents(real / "pic.jpg");
        ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
        ASSERT_TRUE(fs::is_symlink(link));
        ASSERT_EQ(Mode(real / "pic.jpg"), way.mode);
        leftovers = int(Names(real).size() - others.size() - 1);
    }
    EXPECT_GT(kills, 0);
    EXPECT_GT(leftovers, 0) << "no write was ever cut";

    platform::RemoveLeftoverCopies(file.c_str());
    std::vector<std::string> expected = others;
    expected.push_back("pic.jpg");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(real), expected);
    EXPECT_EQ(Names(m_tmp.path()), (std::vector<std::string>{"pic.jpg", "real"}));
}

const platform::WholeFileWrite kSnapshot{
    .mode = platform::kUmaskMode, .durable = false, .hidden = true, .removeLeftovers = false, .followLinks = false};
const platform::WholeFileWrite kEntry{.mode = platform::kUmaskMode, .durable = false};

INSTANTIATE_TEST_SUITE_P(Ways, WholeFile,
                         testing::Values(WriteWay{"DataFile", {}, 0600}, WriteWay{"Snapshot", kSnapshot, 0640},
                                         WriteWay{"AutostartEntry", kEntry, 0640}),
                         [](const testing::TestParamInfo<WriteWay>& info) { return std::string(info.param.name); });

// Snapshots are written while a camera starting up clears its folder's leftovers: the
// clean-up must never take a copy that is still being written.
TEST(WholeFileCleanUp, NeverTakesAWriteUnderWay)
{
    TempDir tmp;
    const std::string data(64 << 10, 'x');
    std::atomic<bool> writing{true};
    std::atomic<int> failed{0};
    std::thread cleaner([&] {
        while (writing) platform::RemoveLeftoverCopiesIn(tmp.path().c_str(), [](std::string_view) { return true; });
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < 150; ++i) {
                const std::string path = tmp.file("s" + std::to_string(t) + "_" + std::to_string(i) + ".jpg");
                if (!platform::WriteFileAtomic(path.c_str(), data.data(), data.size(), kSnapshot)) ++failed;
            }
        });
    for (auto& w : writers) w.join();
    writing = false;
    cleaner.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(Names(tmp.path()).size(), 600u);
}

TEST(FileUtil, AtomicWriteReplacesTheFileWithAnOwnerOnlyOne)
{
    TempDir tmp;
    std::string path = tmp.file("data.bin");
    std::ofstream(path) << "old contents";
    chmod(path.c_str(), 0644);

    const char data[] = {'n', 'e', '\0', 'w'};
    ASSERT_TRUE(platform::WriteFileAtomic(path.c_str(), data, sizeof data));
    std::string back;
    ASSERT_TRUE(platform::ReadWholeFile(path.c_str(), back));
    EXPECT_EQ(back, std::string(data, sizeof data));
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_EQ(Names(tmp.path()), std::vector<std::string>{"data.bin"});

    EXPECT_FALSE(platform::WriteFileAtomic(tmp.file("missing/x").c_str(), data, 1));
    EXPECT_FALSE(platform::ReadWholeFile(tmp.file("missing/x").c_str(), back));
    EXPECT_TRUE(back.empty());
}

// Something else than a file at a data file's name (a pipe, a folder, a device) is
// neither waited on nor read, and a write never replaces it, unless told to.
TEST(FileUtil, OnlyRegularFilesAreReadOrWrittenOver)
{
    TempDir tmp;
    FifoGuard pipe(tmp.file("pipe"));
    ASSERT_TRUE(pipe.Made());
    fs::create_directory(tmp.file("folder"));
    fs::create_symlink(tmp.file("pipe"), tmp.file("link-to-pipe"));
    struct Case {
        std::string path;
        int err;
    } cases[] = {
        {tmp.file("pipe"), platform::kNotRegularFile},
        {tmp.file("link-to-pipe"), platform::kNotRegularFile},
        {tmp.file("folder"), EISDIR},
        {"/dev/zero", platform::kNotRegularFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string back = "left over";
        errno = 0;
        EXPECT_FALSE(platform::ReadWholeFile(c.path.c_str(), back));
        EXPECT_EQ(errno, c.err);
        EXPECT_TRUE(back.empty());
        if (c.path == "/dev/zero") continue; // not for a test to write over
        errno = 0;
        EXPECT_FALSE(platform::WriteFileAtomic(c.path.c_str(), "x", 1));
        EXPECT_EQ(errno, c.err);
    }
    EXPECT_FALSE(pipe.Stop()) << "a read waited on the pipe";
    EXPECT_TRUE(pipe.StillAPipe());
    EXPECT_TRUE(fs::is_symlink(tmp.file("link-to-pipe")));
    EXPECT_EQ(Names(tmp.path()), (std::vector<std::string>{"folder", "link-to-pipe", "pipe"})) << "no copy was left";

    // A write told to may replace the pipe, as a snapshot replaces what stands at its name.
    const platform::WholeFileWrite over{.onlyOverFiles = false};
    ASSERT_TRUE(platform::WriteFileAtomic(tmp.file("pipe").c_str(), "new", 3, over));
    EXPECT_EQ(Contents(tmp.file("pipe")), "new");
}

} // namespace

// The starter camera models that a build puts beside the program, placed by the same
// step, into a program folder of the test's own.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <set>
#include <string>

#include <spawn.h>
#include <sys/wait.h>

#include "store/Base64.h"
#include "tests/store/StoreFixture.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

class StarterModels : public StoreTest {
protected:
    // Runs the build's step for this program folder; its exit status.
    int Place() const
    {
        const std::string source = std::string("-DSOURCE=") + NORVANTA_STARTER_MODELS;
        const std::string destination = "-DDESTINATION=" + Path("Camera2.dat");
        const char* argv[] = {NORVANTA_CMAKE, source.c_str(), destination.c_str(), "-P", NORVANTA_PLACE_MODELS, nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, NORVANTA_CMAKE, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(m_tmp.path())) names.insert(e.path().filename().string());
        return names;
    }
};

// A few models of plain names, whose templates have the address shapes most cameras
// use, load with no warning, so that a first camera can be added at once.
TEST_F(StarterModels, AFreshFolderGetsModelsThatLoadWithoutAWarning)
{
    ASSERT_EQ(Place(), 0);
    EXPECT_EQ(Mode("Camera2.dat"), 0600u) << "as the program's own data files";
    EXPECT_EQ(Names(), std::set<std::string>{"Camera2.dat"});
    ASSERT_TRUE(m_store.LoadModelList());
    EXPECT_EQ(m_store.GetFileError(), "");
    ASSERT_GE(m_store.m_arrModel.GetSize(), 3);

    std::set<std::string> names, shapes;
    for (const CAMERAMODEL& m : m_store.m_arrModel) {
        const std::string name = m.szModel, url = m.szUrl;
        std::string key = name;
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        EXPECT_TRUE(names.insert(key).second) << "one template a model: " << name;
        EXPECT_LT(name.size(), sizeof(CAMERAINFO::szModel)) << "fits a camera record: " << name;
        EXPECT_EQ(url.rfind("rtsp://", 0), 0u) << url;
        EXPECT_NE(url.find("{%ip}"), std::string::npos) << "as the model dialog requires: " << url;
        shapes.insert(url.find("{%name}:{%password}@") != std::string::npos ? "login" : "no login");
        for (const char* token : {"{%port}", "{%ch}", "{%st}", "{%cust}"})
            if (url.find(token) != std::string::npos) shapes.insert(token);
    }
    EXPECT_EQ(shapes, (std::set<std::string>{"login", "no login", "{%port}", "{%ch}", "{%st}", "{%cust}"}));

    const std::string placed = ReadFile("Camera2.dat");
    ASSERT_TRUE(m_store.SaveModelList());
    EXPECT_EQ(ReadFile("Camera2.dat"), placed) << "in the form the program writes";
}

// Whatever is there is the user's, even an empty file or a link.
TEST_F(StarterModels, AnExistingModelFileIsNeverReplaced)
{
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"empty", [this] { WriteFile("Camera2.dat", ""); }},
        {"user's", [this] { WriteFile("Camera2.dat", CBase64().EncodeText("Own||rtsp://{%ip}/own") + "\r\n"); }},
        {"link to a missing file", [this] { fs::create_symlink("elsewhere.dat", Path("Camera2.dat")); }},
        {"folder", [this] { fs::create_directory(Path("Camera2.dat")); }},
    };
    for (const auto& [name, make] : cases) {
        fs::remove_all(Path("Camera2.dat"));
        make();
        const fs::file_status before = fs::symlink_status(Path("Camera2.dat"));
        const std::string contents = fs::is_regular_file(before) ? ReadFile("Camera2.dat") : "";
        EXPECT_EQ(Place(), 0) << name;
        EXPECT_EQ(fs::symlink_status(Path("Camera2.dat")).type(), before.type()) << name;
        EXPECT_EQ(fs::is_regular_file(before) ? ReadFile("Camera2.dat") : "", contents) << name;
        EXPECT_EQ(Names(), std::set<std::string>{"Camera2.dat"}) << name << ": nothing else made";
    }
}

#ifdef NORVANTA_PROGRAM_DIR
// The build leaves the starter models beside the program, as they are in the source.
// A file that differs may be the user's own (the program runs from the build folder,
// and a model file that is there stays): taken as such only outside CI, where a fresh
// clone has none.
TEST_F(StarterModels, BesideTheProgram)
{
    auto contents = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const fs::path beside = fs::path(NORVANTA_PROGRAM_DIR) / "Camera2.dat";
    ASSERT_TRUE(fs::is_regular_file(beside)) << beside << ": the build puts the starter models there";
    const std::string starter = contents(NORVANTA_STARTER_MODELS);
    ASSERT_FALSE(starter.empty());
    if (contents(beside) != starter) {
        if (const char* ci = std::getenv("CI"); ci && *ci) FAIL() << beside << " is not the starter models";
        GTEST_SKIP() << beside << " is not the starter models: taken as the user's own; remove it and build "
                     << "again to test what the build places";
    }
    EXPECT_EQ(fs::status(beside).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}
#endif

} // namespace

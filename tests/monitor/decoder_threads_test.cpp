// The decoder thread cap as the shared libraries see it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <thread>

#include "monitor/DecoderThreads.h"

// Looked up as a library looks it up, so a build that stops exporting the override is
// caught here.
TEST(DecoderThreadCap, HoldsOnlyOnItsThreadAndForItsScope)
{
    using Sysconf = long (*)(int);
    auto viaLibraries = reinterpret_cast<Sysconf>(dlsym(RTLD_DEFAULT, "sysconf"));
    ASSERT_NE(viaLibraries, nullptr);
    const long cpus = viaLibraries(_SC_NPROCESSORS_ONLN);
    const long page = viaLibraries(_SC_PAGESIZE);
    {
        DecoderThreadCap cap(1);
        EXPECT_EQ(viaLibraries(_SC_NPROCESSORS_ONLN), 1);
        EXPECT_EQ(viaLibraries(_SC_PAGESIZE), page);
        long elsewhere = 0;
        std::thread([&] { elsewhere = viaLibraries(_SC_NPROCESSORS_ONLN); }).join();
        EXPECT_EQ(elsewhere, cpus);
        {
            DecoderThreadCap above(int(cpus) + 8); // never raises the real figure
            EXPECT_EQ(viaLibraries(_SC_NPROCESSORS_ONLN), cpus);
        }
        EXPECT_EQ(viaLibraries(_SC_NPROCESSORS_ONLN), 1);
    }
    EXPECT_EQ(viaLibraries(_SC_NPROCESSORS_ONLN), cpus);
}

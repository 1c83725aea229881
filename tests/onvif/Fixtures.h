// Where the real-device answers are; "" when this checkout has none beside it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

inline std::string FixtureDir()
{
    const char* env = std::getenv("NORVANTA_ONVIF_FIXTURES");
    std::string dir = env && *env ? env : NORVANTA_ONVIF_FIXTURES;
    return std::filesystem::is_directory(dir) ? dir : std::string();
}

// Skips the test without the answers; under CI their absence fails it instead, so
// that a run never reports success for tests it did not run.
#define SKIP_WITHOUT_FIXTURES()                                                                \
    do {                                                                                       \
        if (!FixtureDir().empty()) break;                                                      \
        if (std::getenv("CI")) FAIL() << "no real-device answers at " << NORVANTA_ONVIF_FIXTURES; \
        GTEST_SKIP() << "no real-device answers beside this checkout";                         \
    } while (0)

// Where the real-device answers are; "" when this checkout has none beside it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string FixtureDir()
{
    const char* env = std::getenv("NORVANTA_ONVIF_FIXTURES");
    std::string dir = env && *env ? env : NORVANTA_ONVIF_FIXTURES;
    return std::filesystem::is_directory(dir) ? dir : std::string();
}

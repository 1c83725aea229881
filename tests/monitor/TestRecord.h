// The camera record that the monitor and worker tests start from.
#pragma once

#include <string>

#include "store/Records.h"

// Camera 3 of model "cam" on 127.0.0.1: 5 frames a pass, ten snapshots a second when
// motion is seen, sensitivity 40, retention 7 days, saving into folder.
inline CAMERAINFO TestRecord(const char* name, const std::string& folder)
{
    CAMERAINFO info{};
    info.nCameraNo = 2;
    info.nFps = 5;
    info.nImagesPerSec = 10;
    info.nDeleteDays = 7;
    info.nSaveMode = 0;
    info.nSensitivity = 40;
    StoreFieldText(info.szModel, "cam");
    StoreFieldText(info.szCameraName, name);
    StoreFieldText(info.szHost, "127.0.0.1");
    StoreFieldText(info.szImageFolder, folder.c_str());
    return info;
}

// The stored records of the store: a camera, a camera model and the option flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/core/CString.h"
#include "platform/core/Types.h"

// One camera, held in memory exactly as it is stored in "Camera.dat": 508 bytes,
// little-endian 32-bit integers, narrow texts in fixed fields. A text ends at its NUL
// or, in a record from another program's file, may fill its field without one: read
// the fields through FieldText.
struct CAMERAINFO {
    int32_t nCameraNo;          // 0 to 8; with szCameraName the key of the record
    int32_t nReserved;          // written 0
    int32_t nFps;               // frames read per grab pass; <= 0 means 30
    int32_t nImagesPerSec;      // snapshots per second
    int32_t nDeleteDays;        // days before the retention pass
    int32_t nSaveMode;          // 0 = on motion, 1 = always
    char szHost[32];            // "{%ip}"
    BYTE byReserved[12];
    int32_t nChannel;           // "{%ch}"
    int32_t nStream;            // "{%st}"
    int32_t nCustom;            // "{%cust}"
    int32_t nPort;              // "{%port}"; 0 means 554
    char szModel[32];           // model name, compared without regard to case
    int32_t nModelIndex;        // position in the camera dialog's model list
    char szCameraName[32];
    char szLoginId[32];         // "{%name}"
    char szPassword[64];        // "{%password}"
    char szImageFolder[252];    // folder that receives the snapshots
    int32_t nSensitivity;       // 1 to 100; 0 in the file reads as 40
    int32_t nResolution;        // 0 = 1280x720, 1 = 1920x1080
};

static_assert(sizeof(CAMERAINFO) == 508);
static_assert(offsetof(CAMERAINFO, nCameraNo) == 0);
static_assert(offsetof(CAMERAINFO, nReserved) == 4);
static_assert(offsetof(CAMERAINFO, nFps) == 8);
static_assert(offsetof(CAMERAINFO, nImagesPerSec) == 12);
static_assert(offsetof(CAMERAINFO, nDeleteDays) == 16);
static_assert(offsetof(CAMERAINFO, nSaveMode) == 20);
static_assert(offsetof(CAMERAINFO, szHost) == 24);
static_assert(offsetof(CAMERAINFO, byReserved) == 56);
static_assert(offsetof(CAMERAINFO, nChannel) == 68);
static_assert(offsetof(CAMERAINFO, nStream) == 72);
static_assert(offsetof(CAMERAINFO, nCustom) == 76);
static_assert(offsetof(CAMERAINFO, nPort) == 80);
static_assert(offsetof(CAMERAINFO, szModel) == 84);
static_assert(offsetof(CAMERAINFO, nModelIndex) == 116);
static_assert(offsetof(CAMERAINFO, szCameraName) == 120);
static_assert(offsetof(CAMERAINFO, szLoginId) == 152);
static_assert(offsetof(CAMERAINFO, szPassword) == 184);
static_assert(offsetof(CAMERAINFO, szImageFolder) == 248);
static_assert(offsetof(CAMERAINFO, nSensitivity) == 500);
static_assert(offsetof(CAMERAINFO, nResolution) == 504);

// One camera model: a name and an RTSP address template.
struct CAMERAMODEL {
    char szModel[64];
    char szUrl[128];
};

static_assert(sizeof(CAMERAMODEL) == 192);

// The option flags, in the order of their keys in "Setting.dat".
struct SETTINGINFO {
    int32_t nAutoCamera;
    int32_t nAutoStart;
    int32_t nAutoTray;
    int32_t nRequireAuthApp;
    int32_t nRequireAuthCam;
};

static_assert(sizeof(SETTINGINFO) == 20);

// Copies text into a fixed record field: at most N - 1 characters, the rest of the field
// zeroed. Returns FALSE when the text had to be cut, so callers can refuse it instead.
template <size_t N>
BOOL StoreFieldText(char (&field)[N], const char* text)
{
    const char* src = text ? text : "";
    size_t len = strnlen(src, N);
    BOOL whole = len < N;
    if (!whole) len = N - 1;
    memset(field, 0, N);
    memcpy(field, src, len);
    return whole;
}

// A record text field as a string, stopping at the field's end when it has no NUL.
template <size_t N>
CString FieldText(const char (&field)[N])
{
    return CString(field, static_cast<int>(strnlen(field, N)));
}

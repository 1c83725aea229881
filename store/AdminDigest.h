// The digest under which the administrator password is kept and checked. It has the
// shape of MD5 but its own constants, a sign-extending rotation and sign-extended
// message bytes, so its values are not MD5 values; stored digests depend on every
// detail here.
#pragma once

#include <cstdint>

#include "platform/core/CString.h"

struct AdminDigestContext {
    uint32_t nBitCount[2];  // message bits so far, low word first
    int32_t nState[4];      // A, B, C, D
    int8_t byBlock[64];
    uint8_t byDigest[16];
};

void AdminDigestInit(AdminDigestContext& ctx, int32_t start);
void AdminDigestUpdate(AdminDigestContext& ctx, const void* data, int32_t length);
void AdminDigestFinal(AdminDigestContext& ctx);
void AdminDigestTransform(int32_t state[4], const int32_t words[16]);

// The digest text: each digest byte's complement in lower-case hex without leading
// zeros, so 16 to 32 characters.
CString MakeAdminPasswordDigest(const CString& text);

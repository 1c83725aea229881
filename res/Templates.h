// The dialog templates of res/dlg_*.cpp, for RegisterResources (not for other parts).
#pragma once

#include "platform/ui/Resource.h"

namespace res {

extern const DialogTemplate kAbout;      // 100
extern const DialogTemplate kMain;       // 102
extern const DialogTemplate kAddCam;     // 129
extern const DialogTemplate kSetting;    // 130
extern const DialogTemplate kAuth;       // 132
extern const DialogTemplate kCam;        // 133
extern const DialogTemplate kFindOnvif;  // 135
extern const DialogTemplate kRegUser;    // 136
extern const DialogTemplate kFtpInfo;    // 154
extern const DialogTemplate kModelMgr;   // 156
extern const DialogTemplate kRegModel;   // 158

} // namespace res

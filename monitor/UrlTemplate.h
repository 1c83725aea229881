// Filling a model's RTSP address template from a camera record.
#pragma once

#include "platform/core/CString.h"
#include "store/Records.h"

// Lower-cases the template, then fills "{%name}", "{%password}", "{%ip}", "{%port}",
// "{%ch}", "{%st}" and "{%cust}" in that order, each as plain text replacement.
// The host is trimmed and resolved on every call; an IPv6 address is put in
// brackets unless the template brackets "{%ip}" itself. A port of 0 is first set to 554 in the record
// when the template holds "{%port}". bCredentials is set (never cleared) when a
// credential token occurs.
CString ExpandUrlTemplate(const CString& strTemplate, CAMERAINFO& info, BOOL& bCredentials);

// Filling a model's RTSP address template from a camera record.
#pragma once

#include <string>
#include <vector>

#include "platform/core/CString.h"
#include "store/Records.h"

// Fills "{%name}", "{%password}", "{%ip}", "{%port}", "{%ch}", "{%st}" and "{%cust}"
// (their letters in any case) in that order, each as text replacement. Only the
// scheme is lower-cased: the rest keeps its case, which camera paths depend on. The user
// name and password go in percent-encoded for the part of the address where their
// token stands (user information, host, path or query), so that any character of a
// login reaches the camera as typed and none of them breaks the address apart. In
// the user information only "%#?/@:[]", blanks and control characters are encoded;
// other bytes, UTF-8 included, stand as they are, so that a login takes little room.
// The host is trimmed and resolved on every call; an IPv6 address is put in
// brackets unless the template brackets "{%ip}" itself. A port of 0 is first set to 554 in the record
// when the template holds "{%port}". bCredentials is set (never cleared) when a
// credential token occurs.
CString ExpandUrlTemplate(const CString& strTemplate, CAMERAINFO& info, BOOL& bCredentials);

// The address the template gives for the record as it stands: the tokens are found in
// any case and filled as above, but nothing else of the template changes case and the
// host goes in as typed, unresolved. The record is not changed.
CString FillUrlTemplate(const CString& strTemplate, const CAMERAINFO& info);

// Whether the template holds the token ("{%port}"), its letters in any case, as the
// fill finds it.
BOOL HasUrlToken(const CString& strTemplate, const char* token);

// Every form in which a login value can stand in a filled-in address (as stored, and
// encoded for each part), so that a log can leave all of them out; none when empty.
std::vector<std::string> UrlLoginForms(const CString& value);


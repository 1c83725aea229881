// An RTSP address taken apart into what names its stream, so that an address a camera
// gave can be compared with the one a model's template gives, and made into a template.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/Types.h"

class CStreamAddress {
public:
    // FALSE, with the members undefined, for a text that is no "scheme://host" address
    // or whose port is no number from 1 to 65535.
    BOOL Parse(const CString& strAddress);

    // The same stream: scheme and host without regard to case, the same port (554
    // when none is written), the path and query exactly. The login is no part of it.
    BOOL SameStream(const CStreamAddress& other) const;

    // An RTSP template giving this address: "{%ip}" for the host, "{%port}" for the
    // port, the path and query as they are; with bLogin, "{%name}:{%password}@" before
    // the host.
    CString MakeTemplate(BOOL bLogin) const;

    CString m_strScheme;   // as written
    CString m_strUserInfo; // what stands before "@", as written
    CString m_strHost;     // without brackets; an IPv6 zone's "%25" read as "%"
    int m_nPort = 554;     // 554 when the address has none
    CString m_strPath;     // path, query and fragment as written; "/" when empty
};

#include "platform/core/HostAddress.h"

#include <cstdint>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

BOOL IsIPv4Address(const char* text)
{
    if (!text) return FALSE;
    size_t n = std::strlen(text);
    if (n < 7 || n > 15) return FALSE;
    char buf[128];
    std::memcpy(buf, text, n + 1);

    int k = 0;
    char* save = nullptr;
    for (char* part = strtok_r(buf, ".", &save); part; part = strtok_r(nullptr, ".", &save)) {
        ++k;
        // A part has at most 15 bytes, so 64 bits hold the value without overflow.
        int64_t v = 0;
        for (const char* c = part; *c; ++c) v = v * 10 + (static_cast<signed char>(*c) - 48);
        if (v < 0 || v > 255) return FALSE;
        if ((k == 1 || k == 4) && v == 0) return FALSE;
    }
    return k == 4 ? TRUE : FALSE;
}

CString PickHostAddress(const addrinfo* list)
{
    CString result;
    for (const addrinfo* ai = list; ai; ai = ai->ai_next) {
        char text[65] = {};
        const void* addr = nullptr;
        int family = ai->ai_family == AF_INET ? AF_INET : AF_INET6;
        if (family == AF_INET && ai->ai_addrlen >= sizeof(sockaddr_in))
            addr = &reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr;
        else if (family == AF_INET6 && ai->ai_addrlen >= sizeof(sockaddr_in6))
            addr = &reinterpret_cast<const sockaddr_in6*>(ai->ai_addr)->sin6_addr;
        // Entries too short for their family, or whose conversion fails, are skipped.
        if (!addr || !inet_ntop(family, addr, text, sizeof text)) continue;
        result = text;
        if (result != "127.0.0.1" && result != "0.0.0.0") break;
    }
    return result;
}

CString ResolveHostAddress(const char* text)
{
    if (!text) return CString();
    // Blanks around a typed host would pass as part of a dotted quad or fail the lookup.
    CString trimmed(text);
    trimmed.Trim();
    const char* host = trimmed.GetString();
    if (IsIPv4Address(host)) return trimmed;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) != 0 || !list) return CString();
    CString result = PickHostAddress(list);
    freeaddrinfo(list);
    return result;
}

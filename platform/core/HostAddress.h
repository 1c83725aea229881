// Host text to address text for RTSP and FTP addresses; getaddrinfo and inet_ntop.
#pragma once

#include <netdb.h>

#include "platform/core/CString.h"
#include "platform/core/Types.h"

// TRUE for a dotted-quad IPv4 text as the program has always classified it: runs of
// dots count as one separator, every byte of a part counts as a digit (c - '0'), and
// the first and last parts must not be 0.
BOOL IsIPv4Address(const char* text);

// The host text is trimmed first. A dotted-quad text unchanged; otherwise the first resolved address that is neither
// "127.0.0.1" nor "0.0.0.0" (or the last one when all are), "" when nothing resolves.
// Safe from any thread; blocks for as long as the resolver takes.
CString ResolveHostAddress(const char* host);

// The choice among resolved addresses: walks the list in order and stops at the first
// text that is neither "127.0.0.1" nor "0.0.0.0"; "" for an empty list.
CString PickHostAddress(const addrinfo* list);

// Plain words for a failed ONVIF exchange: what the user reads in place of the
// toolkit's own description of the error.
#pragma once

#include <cstddef>
#include <string>

struct soap;

// Every failure text is one or two plain sentences of at most this many bytes.
constexpr std::size_t kMaxFailureText = 200;

// Why the exchange on this context failed; the device's own reason, when it gave
// one, follows on a second line. "" when the context holds no error.
std::string FailureText(soap* soap);

// True when the text says that the device turned the login away: refused the one
// sent, or asked for one when none was.
bool IsLoginRefusal(const std::string& failureText);

// Why a WS-Discovery probe could not be sent from this context.
std::string ProbeFailureText(soap* soap);

// The text on one line, without markup or control characters, blanks collapsed,
// cut at a word (with "...") to at most limit bytes of whole UTF-8 characters.
std::string PlainText(const std::string& text, std::size_t limit = kMaxFailureText);

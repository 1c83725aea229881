// A deadline over the whole exchange of one SOAP context (connect, send and
// receive together), kept in the context's own I/O callbacks, and the reading of
// WS-Discovery answers one datagram at a time.
#pragma once

#include <string>

struct soap;

// Bounds every later exchange of the context to end within totalMs of this call; no
// single connect, send or receive waits longer than stallMs. timeoutText becomes
// the message of a failure that the deadline caused. A second call replaces the
// bound of the first.
void BoundExchange(soap* soap, int totalMs, int stallMs, const std::string& timeoutText);

// Replaces the message of a failure that the deadline causes.
void SetExchangeTimeoutText(soap* soap, const std::string& timeoutText);

// True when the context's last failure came from its deadline.
bool ExchangeTimedOut(soap* soap);
// The message that BoundExchange gave for such a failure.
std::string ExchangeTimeoutText(soap* soap);
// True when the peer closed the connection before the whole answer had come.
bool ExchangeClosedEarly(soap* soap);
// True when the host name of the last connect resolved to no address.
bool ExchangeHostNotFound(soap* soap);
// True when the last connect was passed over because its host is an IPv6 link-local
// address without the network interface it belongs to.
bool ExchangeNeedsInterface(soap* soap);
// Notes that the context's messages carry a user name.
void MarkCredentialsSent(soap* soap);
bool ExchangeSentCredentials(soap* soap);

// From now on one message is read from one datagram: the message ends where the
// datagram ends, so that a broken datagram is never joined to the next one.
void BeginDatagram(soap* soap);
// True when a datagram arrived since BeginDatagram (an empty one included).
bool DatagramArrived(soap* soap);
// Back to the toolkit's own closing; closes the datagram socket, also when no
// datagram was read.
void EndDatagrams(soap* soap);

// Lets tests replace a new context's I/O callbacks (fopen, fsend, frecv, ...) before
// the deadline wraps them; nullptr restores the toolkit's own.
using SoapIoHook = void (*)(soap* soap);
void SetSoapIoHook(SoapIoHook hook);
void ApplySoapIoHook(soap* soap);

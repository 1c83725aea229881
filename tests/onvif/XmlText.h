// Small text helpers for the tests' side of the SOAP exchange: element text by local
// name, Base64 and the password digest as a device recomputes it.
#pragma once

#include <string>
#include <vector>

// Text of the first element with this local name (any prefix); "" when absent.
std::string ElementText(const std::string& xml, const std::string& localName, bool* found = nullptr);
// Value of the attribute in the first element with this local name.
std::string ElementAttribute(const std::string& xml, const std::string& localName, const std::string& attribute);
// Standard Base64 decoding; false on a character outside the alphabet.
bool DecodeBase64Text(const std::string& text, std::vector<unsigned char>* out);
std::string EncodeBase64Text(const std::vector<unsigned char>& data);
// Base64 (SHA-1 (nonce | created | password)) from the texts that travelled.
std::string RecomputeDigest(const std::string& nonceText, const std::string& created, const std::string& password);
// Whole file; "" when it cannot be read.
std::string ReadFile(const std::string& path);

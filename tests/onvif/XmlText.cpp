/*
 * Lets the tests look into the SOAP text that travelled. Start tags are found by local name with
 * plain string searches rather than an XML parser, and element text and attributes are cut out
 * from around them. Base64 encoding and decoding feed RecomputeDigest, which rebuilds a
 * WS-Security password digest from a message's nonce and created texts so that it can be compared
 * with the digest the message carried.
 */
#include "XmlText.h"

#include <fstream>
#include <sstream>

#include "onvif/Sha1.h"

namespace {

// The standard Base64 alphabet: a character's index is its six-bit value.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Position just after the '<' of the first start tag with this local name.
std::string::size_type FindStartTag(const std::string& xml, const std::string& localName)
{
    // A tag name runs to the first blank, '/' or '>', and its prefix is dropped at the first
    // colon, so "<s:Body>" matches "Body". A closing tag gives an empty name and "<?xml" gives
    // "?xml", so neither matches a real local name. A '<' with nothing after it to end the name
    // stops the search.
    for (auto pos = xml.find('<'); pos != std::string::npos; pos = xml.find('<', pos + 1)) {
        auto end = xml.find_first_of(" \t\r\n/>", pos + 1);
        if (end == std::string::npos) return std::string::npos;
        std::string name = xml.substr(pos + 1, end - pos - 1);
        auto colon = name.find(':');
        if ((colon == std::string::npos ? name : name.substr(colon + 1)) == localName) return pos + 1;
    }
    return std::string::npos;
}

} // namespace

std::string ElementText(const std::string& xml, const std::string& localName, bool* found)
{
    auto pos = FindStartTag(xml, localName);
    if (found) *found = pos != std::string::npos;
    if (pos == std::string::npos) return "";
    // Only the text up to the next '<' is returned, so an element with children yields what comes
    // before its first child. A self-closing element such as "<d:Types/>" yields "" with found set
    // to true.
    auto gt = xml.find('>', pos);
    if (gt == std::string::npos || xml[gt - 1] == '/') return "";
    auto lt = xml.find('<', gt);
    return xml.substr(gt + 1, lt - gt - 1);
}

std::string ElementAttribute(const std::string& xml, const std::string& localName, const std::string& attribute)
{
    auto pos = FindStartTag(xml, localName);
    if (pos == std::string::npos) return "";
    auto gt = xml.find('>', pos);
    std::string tag = xml.substr(pos, gt - pos);
    // Only double-quoted values match, and the leading blank keeps "xMatchBy" from matching
    // "MatchBy". The added 3 skips the blank, '=' and the quote.
    auto a = tag.find(" " + attribute + "=\"");
    if (a == std::string::npos) return "";
    a += attribute.size() + 3;
    return tag.substr(a, tag.find('"', a) - a);
}

bool DecodeBase64Text(const std::string& text, std::vector<unsigned char>* out)
{
    out->clear();
    unsigned buffer = 0;
    int bits = 0;
    // Six bits go in per character, and a byte comes out whenever eight are held. The first '='
    // ends the text and leftover bits are dropped, so "QQ==" gives the single byte 65. A NUL is
    // rejected.
    for (char c : text) {
        if (c == '=') break;
        const char* p = c ? std::char_traits<char>::find(kAlphabet, 64, c) : nullptr;
        if (!p) return false;
        buffer = (buffer << 6) | static_cast<unsigned>(p - kAlphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out->push_back(static_cast<unsigned char>(buffer >> bits));
        }
    }
    return true;
}

std::string EncodeBase64Text(const std::vector<unsigned char>& data)
{
    std::string out;
    // Three bytes make four characters, with '=' for each missing byte; the single byte 65 gives
    // "QQ==".
    for (std::size_t i = 0; i < data.size(); i += 3) {
        unsigned n = data[i] << 16;
        if (i + 1 < data.size()) n |= data[i + 1] << 8;
        if (i + 2 < data.size()) n |= data[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < data.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < data.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

std::string RecomputeDigest(const std::string& nonceText, const std::string& created, const std::string& password)
{
    std::vector<unsigned char> message;
    // A nonce that cannot be decoded gives "", so it cannot match a non-empty Password element.
    if (!DecodeBase64Text(nonceText, &message)) return "";
    // The digest covers the decoded nonce bytes, then created and password exactly as the texts
    // read.
    message.insert(message.end(), created.begin(), created.end());
    message.insert(message.end(), password.begin(), password.end());
    CSha1Context sha;
    std::vector<unsigned char> digest(CSha1Context::kHashSize);
    sha.Input(message.data(), message.size());
    sha.Result(digest.data());
    return EncodeBase64Text(digest);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Returns "" when the file cannot be opened.
    return in ? text.str() : std::string();
}

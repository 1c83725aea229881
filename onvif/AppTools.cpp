/*
 * Small string helpers for the ONVIF requests, reached through one shared CAppTools instance that
 * GetAppTools creates on its first call.
 */
#include "onvif/OnvifInterface.h"

#include <sstream>

std::vector<std::string> CAppTools::SplitString(std::string text, std::string delimiter) const
{
    // An empty delimiter would never advance; the whole text is then one token.
    if (delimiter.empty()) return {text};
    // Appending the delimiter makes the last piece end at one, so "a,b" with "," gives "a" and
    // "b", "" gives one empty token and "a," ends with an empty one.
    text += delimiter;
    std::vector<std::string> tokens;
    std::string::size_type i = 0;
    while (i < text.size()) {
        auto p = text.find(delimiter, i);
        if (p == std::string::npos) break;
        tokens.push_back(text.substr(i, p - i));
        i = p + delimiter.size();
    }
    return tokens;
}

std::vector<std::string> CAppTools::SplitWhiteSpace(const std::string& text) const
{
    std::vector<std::string> pieces;
    std::istringstream in(text);
    for (std::string piece; in >> piece;) pieces.push_back(piece);
    return pieces;
}

bool CAppTools::CheckServiceAddress(std::string address, CBaseRetInfo* result) const
{
    // True, with code -14 and a message in result, only for an empty address; otherwise result is
    // left as it is.
    if (!address.empty()) return false;
    result->SetCode(-14);
    result->SetMsg("no service address");
    return true;
}

std::string CAppTools::IntToString(std::uint32_t value) const
{
    std::ostringstream out;
    out << value;
    return out.str();
}

CAppTools* GetAppTools()
{
    static CAppTools tools;
    return &tools;
}

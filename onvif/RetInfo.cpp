/*
 * Accessors of the result and credentials records: each string getter returns a copy, each
 * by-value setter moves its argument into the member, and the list and map getters return
 * references through which callers change the record in place.
 */
#include "onvif/RetInfo.h"

#include <utility>

// A record whose creator forgot its code must not read as a success.
CBaseRetInfo::CBaseRetInfo() : m_nCode(-1) {}
CBaseRetInfo::~CBaseRetInfo() = default;

int CBaseRetInfo::GetCode() const { return m_nCode; }
void CBaseRetInfo::SetCode(int code) { m_nCode = code; }
std::string CBaseRetInfo::GetMsg() const { return m_strMessage; }
void CBaseRetInfo::SetMsg(const std::string& message) { m_strMessage = message; }

// Assigning a null pointer to a std::string is undefined behavior, hence the check.
void CBaseRetInfo::SetMsg(const char* text)
{
    if (text) m_strMessage = text;
}

CStringRetInfo::CStringRetInfo() = default;
CStringRetInfo::~CStringRetInfo() = default;
std::string CStringRetInfo::GetStringValue() const { return m_strValue; }
void CStringRetInfo::SetStringValue(std::string value) { m_strValue = std::move(value); }

CStringListRetInfo::CStringListRetInfo() = default;
CStringListRetInfo::~CStringListRetInfo() = default;
void CStringListRetInfo::AppendString(std::string value) { m_lstString.push_back(std::move(value)); }
std::list<std::string>& CStringListRetInfo::GetStringList() { return m_lstString; }

CStringMapRetInfo::CStringMapRetInfo() = default;
CStringMapRetInfo::~CStringMapRetInfo() = default;

void CStringMapRetInfo::AddValue(std::string key, std::string value)
{
    // std::map::emplace leaves an existing entry untouched, which is how the first value of a key
    // wins: adding Model=A, then Model=B, keeps A.
    m_mapValue.emplace(std::move(key), std::move(value));
}

std::map<std::string, std::string>& CStringMapRetInfo::GetValueMap() { return m_mapValue; }

std::string CStringMapRetInfo::GetValue(std::string key) const
{
    // Uses find rather than operator[], which would insert an empty entry and cannot be used in a
    // const method.
    auto it = m_mapValue.find(key);
    return it == m_mapValue.end() ? std::string() : it->second;
}

CBaseSoapSecurityInfo::CBaseSoapSecurityInfo() = default;
CBaseSoapSecurityInfo::~CBaseSoapSecurityInfo() = default;
std::string CBaseSoapSecurityInfo::GetUser() const { return m_strUser; }
void CBaseSoapSecurityInfo::SetUser(std::string user) { m_strUser = std::move(user); }
std::string CBaseSoapSecurityInfo::GetPassword() const { return m_strPassword; }
void CBaseSoapSecurityInfo::SetPassword(std::string password) { m_strPassword = std::move(password); }

// Runs one client operation the way the search dialog does: through the factory,
// with the result converted back to its record type and owned by the caller.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "onvif/OnvifInterface.h"

const char kRefused[] = "The device refused the user name or password.";
const char kAsksForLogin[] = "The device asks for a user name and password.";

// The same refusal as a device gives it to a request that carried no user name.
inline std::string AskedForLogin(const std::string& refusal)
{
    return refusal.rfind(kRefused, 0) == 0 ? kAsksForLogin + refusal.substr(sizeof kRefused - 1) : refusal;
}

// A failure text the user can read: plain words, no markup, short.
inline void ExpectPlainFailure(const std::string& text)
{
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find('<'), std::string::npos) << text;
    EXPECT_LE(text.size(), 200u) << text;
}

inline CBaseSoapSecurityInfo Credentials(const std::string& user, const std::string& password)
{
    CBaseSoapSecurityInfo info;
    info.SetUser(user);
    info.SetPassword(password);
    return info;
}

inline std::unique_ptr<CStringMapRetInfo> CallDeviceInformation(const std::string& address,
                                                                const CBaseSoapSecurityInfo* security = nullptr)
{
    std::unique_ptr<IGetDeviceInformation> op(GetFactory()->CreateGetDeviceInformation());
    return std::unique_ptr<CStringMapRetInfo>(static_cast<CStringMapRetInfo*>(op->GetDeviceInformation(address, security)));
}

inline std::unique_ptr<CStringMapRetInfo> CallServices(const std::string& address,
                                                       const CBaseSoapSecurityInfo* security = nullptr)
{
    std::unique_ptr<IGetServices> op(GetFactory()->CreateGetServices());
    return std::unique_ptr<CStringMapRetInfo>(static_cast<CStringMapRetInfo*>(op->GetServices(address, security)));
}

inline std::unique_ptr<CStringListRetInfo> CallProfiles(const std::string& address,
                                                        const CBaseSoapSecurityInfo* security = nullptr)
{
    std::unique_ptr<IGetMediaProfiles> op(GetFactory()->CreateGetMediaProfiles());
    return std::unique_ptr<CStringListRetInfo>(static_cast<CStringListRetInfo*>(op->GetMediaProfiles(address, security)));
}

inline std::unique_ptr<CStringRetInfo> CallStreamUrl(const std::string& address, const std::string& token,
                                                     const CBaseSoapSecurityInfo* security = nullptr)
{
    std::unique_ptr<IGetStreamUrl> op(GetFactory()->CreateGetStreamUrl());
    return std::unique_ptr<CStringRetInfo>(static_cast<CStringRetInfo*>(op->GetStreamUrl(address, token, security)));
}

inline std::unique_ptr<CDeviceListRetInfo> CallSearch(const CBaseSoapSecurityInfo* security = nullptr)
{
    std::unique_ptr<ISearchDevice> op(GetFactory()->CreateSearchDevice());
    return std::unique_ptr<CDeviceListRetInfo>(static_cast<CDeviceListRetInfo*>(op->SearchDevice(security)));
}

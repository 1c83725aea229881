// One time limit over several ONVIF exchanges: what one click of the search dialog
// asks of a device, however many requests that takes, ends within one bound.
#pragma once

#include <chrono>

// The bound of one request on its own, and of the requests of one budget together.
constexpr int kExchangeBoundMs = 10000;

class CExchangeBudget {
public:
    // While it lives, every exchange that this thread starts ends within totalMs of
    // now, together with the others; a budget inside another keeps the outer bound too.
    explicit CExchangeBudget(int totalMs = kExchangeBoundMs);
    ~CExchangeBudget();
    CExchangeBudget(const CExchangeBudget&) = delete;
    CExchangeBudget& operator=(const CExchangeBudget&) = delete;

    // How long an exchange started now may last: boundMs, or less when a budget of
    // this thread has less left (0 when it has run out).
    static int Allow(int boundMs);

private:
    std::chrono::steady_clock::time_point m_deadline;
    CExchangeBudget* m_outer;
};

/*
 * Keeps a per-thread stack of exchange deadlines: each budget is cut to its enclosing one and
 * restores it on destruction, so budgets must end in reverse order of creation.
 */
#include "onvif/ExchangeBudget.h"

#include <algorithm>

namespace {

// Every request runs on the thread that asks; budgets never cross threads.
thread_local CExchangeBudget* t_innermost = nullptr;

} // namespace

CExchangeBudget::CExchangeBudget(int totalMs)
    : m_deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(totalMs, 0))),
      m_outer(t_innermost)
{
    if (m_outer) m_deadline = std::min(m_deadline, m_outer->m_deadline);
    t_innermost = this;
}

CExchangeBudget::~CExchangeBudget() { t_innermost = m_outer; }

int CExchangeBudget::Allow(int boundMs)
{
    if (!t_innermost) return boundMs;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t_innermost->m_deadline -
                                                                      std::chrono::steady_clock::now())
                    .count();
    // With 2000 ms left, Allow(5000) gives 2000; past the deadline it gives 0; with no budget, the
    // bound itself.
    return static_cast<int>(std::clamp<long long>(left, 0, boundMs));
}

// The platform calls of one call CheckedHost checks, walked in the order the rules give.
#pragma once

#include "CheckedHost.h"

#include <sstream>
#include <string>
#include <vector>

namespace zorcheck {

inline std::string describe(const zorsim::Call& c) {
    std::ostringstream out;
    out << toString(c.op) << "(" << toString(c.target) << ") = 0x" << std::hex
        << static_cast<std::uint32_t>(c.result);
    return out.str();
}

// The platform calls one module call made, walked in the order the module's rules give.
class CheckedHost::LogWalk {
public:
    LogWalk(CheckedHost& host, std::vector<zorsim::Call> calls)
        : m_host(host), m_calls(std::move(calls)) {}

    // The next call, which must be `op` on `target`; null when it is not.
    const zorsim::Call* expect(zorsim::Op op, zorsim::Target target) {
        if (m_at < m_calls.size() && m_calls[m_at].op == op && m_calls[m_at].target == target)
            return &m_calls[m_at++];
        std::string got = m_at < m_calls.size() ? describe(m_calls[m_at]) : "nothing";
        m_host.check(false, std::string("expected ") + toString(op) + "(" + toString(target) +
                                "), got " + got);
        m_at = m_calls.size();
        return nullptr;
    }
    // The result of the next call; a failure when the call is missing.
    HRESULT result(zorsim::Op op, zorsim::Target target) {
        const zorsim::Call* c = expect(op, target);
        return c ? c->result : E_FAIL;
    }
    void end() {
        if (m_at < m_calls.size())
            m_host.check(false, "unexpected call " + describe(m_calls[m_at]));
    }

private:
    CheckedHost& m_host;
    std::vector<zorsim::Call> m_calls;
    std::size_t m_at = 0;
};

} // namespace zorcheck

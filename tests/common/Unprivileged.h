// Runs part of a test as an ordinary user, so that file modes apply: root reads a mode
// 000 file and writes into a read-only folder. As root the process takes the "nobody"
// user for its effective ids (every thread follows) and gets root back at the end;
// run by a user already, it changes nothing. The folder given, and all in it, is
// handed to that user first, so the test still reaches its own files; modes set after
// that (a file of mode 000, a folder of mode 0555) then hold for both.
#pragma once

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

class Unprivileged {
public:
    static constexpr uid_t kNobody = 65534;

    explicit Unprivileged(const std::string& folder)
    {
        if (::geteuid() != 0) return;
        bool owned = ::lchown(folder.c_str(), kNobody, kNobody) == 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec))
            owned = ::lchown(e.path().c_str(), kNobody, kNobody) == 0 && owned;
        if (!owned || ::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0) {
            ADD_FAILURE() << "cannot take the ordinary user's ids";
            return;
        }
        m_dropped = true;
    }
    ~Unprivileged() { Restore(); }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

    void Restore()
    {
        if (!m_dropped) return;
        if (::seteuid(0) != 0 || ::setegid(0) != 0) ADD_FAILURE() << "cannot take root's ids back";
        m_dropped = false;
    }

private:
    bool m_dropped = false;
};

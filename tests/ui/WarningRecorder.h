// Replaces the warning box for one test: records each text and answers with a chosen
// button (IDOK for OK boxes, the chosen answer for Yes/No boxes).
#pragma once

#include <string>
#include <vector>

#include "platform/core/AppContext.h"
#include "platform/core/Types.h"

class WarningRecorder {
public:
    struct Entry {
        std::string text;
        int type;
    };

    explicit WarningRecorder(int answer = IDYES) : m_answer(answer)
    {
        platform::SetWarningPresenter([this](void*, const char* text, int type) {
            m_entries.push_back({text ? text : "", type});
            return type == 2 ? m_answer : IDOK;
        });
    }
    ~WarningRecorder() { platform::SetWarningPresenter(nullptr); }
    WarningRecorder(const WarningRecorder&) = delete;
    WarningRecorder& operator=(const WarningRecorder&) = delete;

    void SetAnswer(int answer) { m_answer = answer; }
    const std::vector<Entry>& Entries() const { return m_entries; }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> t;
        for (const auto& e : m_entries) t.push_back(e.text);
        return t;
    }
    void Clear() { m_entries.clear(); }

private:
    int m_answer;
    std::vector<Entry> m_entries;
};

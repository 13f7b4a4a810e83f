#pragma once
// The progress line of a long command (export, extract).

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "cli/CliSession.h"
#include "reader/TextUtil.h"

// While standard error is a terminal, a progress line shows the table being saved, its rows
// and a bar; log lines are printed above it.
class CProgressLine {
public:
    explicit CProgressLine(CCliUi& ui) : m_ui(ui), m_bTerminal(::isatty(STDERR_FILENO) == 1) {}
    ~CProgressLine() { Clear(); }

    void Draw()
    {
        if (!m_bTerminal)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (m_bDrawn && now - m_lastDraw < std::chrono::milliseconds(100))
            return;
        m_lastDraw = now;
        const int64_t span = std::max<int64_t>(m_ui.m_nProgressUpper - m_ui.m_nProgressLower, 1);
        const int64_t done = std::clamp<int64_t>(m_ui.m_nProgressPos - m_ui.m_nProgressLower, 0, span);
        constexpr int kWidth = 30;
        const int filled = static_cast<int>(done * kWidth / span);
        std::string bar(static_cast<size_t>(filled), '#');
        bar.append(static_cast<size_t>(kWidth - filled), '.');
        std::fprintf(stderr, "\r\033[K%.40s  %lld/%lld rows [%s]", U16ToUtf8(m_ui.m_strCaption).c_str(),
                     static_cast<long long>(done), static_cast<long long>(span), bar.c_str());
        std::fflush(stderr);
        m_bDrawn = true;
    }
    void Clear()
    {
        if (m_bDrawn) {
            std::fputs("\r\033[K", stderr);
            m_bDrawn = false;
        }
    }

private:
    CCliUi& m_ui;
    bool m_bTerminal;
    bool m_bDrawn = false;
    std::chrono::steady_clock::time_point m_lastDraw{};
};

#pragma once
// One scan run of the command line: the frame core on the in-memory user interface, with the
// database file held under a shared lock, so that any number of command-line runs read one
// file at once while the viewer, which locks exclusively, keeps them out.

#include <functional>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "catalog/FrameCore.h"
#include "catalog/HeadlessUi.h"

class CGridPrinter;

// The in-memory user interface of the command line. While a printer is attached, lines
// handed to the record list are written out at once and only counted, so a table of a
// million lines is never held whole.
class CCliUi : public CHeadlessUi {
public:
    CGridPrinter* m_pPrinter = nullptr;

    void RecordAppendLines(CRecordLines&& lines) override;
    void RecordDeleteAllLines() override;
    size_t RecordLineCount() override { return CHeadlessUi::RecordLineCount() + m_nPrinted; }
    std::vector<std::u16string> Headings() const;
    // Called after each change of the progress bar's position.
    std::function<void()> m_onProgress;
    void ProgressSetPos(int64_t pos) override
    {
        CHeadlessUi::ProgressSetPos(pos);
        if (m_onProgress)
            m_onProgress();
    }

private:
    size_t m_nPrinted = 0;
};

class CCliSession {
public:
    CCliSession();

    // Runs the scan of options.positional[0]; false (with the cause on standard error) when
    // the run could not start. `notes`: the run's notes (a damaged header or catalog, a file
    // version the header contradicts) go to standard error too.
    bool Scan(const CliOptions& options, bool notes = true);

    const CScanResult& Result() const { return m_core.Result(); }

    // The Log command to the path in m_ui.m_strSaveLogPath; a failure is told on standard
    // error with the viewer's message.
    CFrameCore::SaveLogResult SaveLog();

    // The table or saved query named `name` as the listings name it: the exact name first,
    // else the one name equal but for case. On failure prints "pagelens-cli: PATH: ..." with
    // the reason and returns null.
    const ScannedTable* FindTable(const std::string& name, const CliOptions& options);
    const ScannedQuery* FindQuery(const std::string& name, const CliOptions& options);

    CCliUi m_ui;
    CFrameCore m_core;

private:
    // The position in `listedNames` of `name`, or -1 after printing why there is none.
    int FindListed(const std::vector<std::u16string>& listedNames, const std::string& name, bool table,
                   const CliOptions& options);

    // While a command runs whose outcome is told from its result, its message boxes are not
    // printed.
    bool m_bQuiet = false;
};

// Placeholders of the frame core until it is written.
#include "FrameCore.h"

// Keeps only the reference to the user interface; none of the atomics or roots is reset here.
CFrameCore::CFrameCore(IFrameUi& ui) : m_ui(ui) {}
CFrameCore::~CFrameCore() = default;
void CFrameCore::SendFrameMessage(unsigned, uint64_t, int64_t) {}
void CFrameCore::OnOpen() {}
void CFrameCore::OnStop() {}
void CFrameCore::OnSaveLog() {}
// Always refuses, so a close never quits.
bool CFrameCore::OnClose() { return false; }
int CFrameCore::OnTreeItemClicked(TreeItem) { return 0; }
// Refuses every path as InvalidPath with no message and no change to the reader.
CFrameCore::AcceptResult CFrameCore::AcceptScanOptions(const std::string&, int, int, bool, bool) { return AcceptResult::InvalidPath; }
void CFrameCore::AppendLog(const std::u16string&) {}
bool CFrameCore::WriteLogFile(const std::string&, const std::vector<std::u16string>&) { return false; }
int CFrameCore::ScanWorker() { return 0; }
// Returns 1 where ScanWorker returns 0; both do no work.
int CFrameCore::RecordLoadWorker() { return 1; }
void CFrameCore::SetupRecordColumns() {}
void CFrameCore::FillRecordRows() {}
void CFrameCore::ClearRecordList(int) {}
void CFrameCore::ShowCaption(const std::u16string&) {}
void CFrameCore::SendLogLine(const std::u16string&) {}
int CFrameCore::CurrentColumnCount() const { return 0; }

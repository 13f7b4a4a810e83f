// Placeholders of the catalog listings until they are written.
#include "FrameCore.h"

bool CFrameCore::SearchTableCatalog(int) { return false; }
bool CFrameCore::ListTables(int) { return false; }
bool CFrameCore::ListScannedTables(int) { return true; }
void CFrameCore::ListQueries() {}
void CFrameCore::LoadQueryDefinitions() {}
std::u16string CFrameCore::ShowQuerySql(const std::vector<QueryRow>&, int32_t) { return {}; }
std::u16string CFrameCore::BuildQuerySql() { return {}; }
std::u16string CFrameCore::BuildFromClause(int32_t) { return {}; }
void CFrameCore::ListRelationships() {}

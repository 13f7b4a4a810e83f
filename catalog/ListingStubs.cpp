// Placeholders of the catalog listings until they are written.
#include "FrameCore.h"

bool CFrameCore::SearchTableCatalog(int) { return false; }
bool CFrameCore::ListTables(int) { return false; }
bool CFrameCore::ListScannedTables(int) { return true; }
void CFrameCore::ListQueries() {}
void CFrameCore::LoadQueryDefinitions() {}
void CFrameCore::ListRelationships() {}

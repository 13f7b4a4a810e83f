#pragma once
// A PostgreSQL connection URI as the viewer remembers it between runs: the same connection
// without its password, which is given again for each save and kept nowhere.

#include <string>

// The URI with a password in its user part (user:password@) or among its parameters
// (password=...) left out: "postgresql://me:pw@host/db?password=pw&sslmode=require" gives
// "postgresql://me@host/db?sslmode=require".
std::string PostgresUriWithoutPassword(const std::string& uri);

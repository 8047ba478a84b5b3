#pragma once

#include "db/mysql/MysqlAddress.h"

#include <string>

namespace tarn::db
{

constexpr char kMysqlScheme[] = "mysql://";
constexpr char kSqliteScheme[] = "sqlite:";

/// The server that `mysql://USER[:PASSWORD]@HOST[:PORT]/DATABASE[?NAME=VALUE[&NAME=VALUE...]]` names; names are
/// `socket`, `ssl-ca` and `defaults-group`. An IPv6 host stands in brackets. `%` and two hexadecimal digits are the
/// byte of that value in every part. Throws DBException with the reason, which quotes nothing of the URL.
MysqlAddress parseMysqlUrl(const std::string& url);

/// `text` with every `%` and two hexadecimal digits as their byte; other uses of '%', and NULs, are a DBException.
std::string percentDecoded(const std::string& text);

/// `url` for messages: without what may be a password, and without control characters.
std::string withoutPassword(const std::string& url);

} // namespace tarn::db

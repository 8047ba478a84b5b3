#pragma once

#include "db/mysql/mysqlModule.h"

#include <string>

namespace tarn::db
{

constexpr char kMysqlScheme[] = "mysql://";
constexpr char kSqliteScheme[] = "sqlite:";

/// Returns the server that `mysql://USER[:PASSWORD]@HOST[:PORT]/DATABASE[?NAME=VALUE[&NAME=VALUE...]]` names; names are
/// `socket`, `ssl-ca` and `defaults-group`. An IPv6 host stands in brackets. `%` and two hexadecimal digits are the
/// byte of that value in every part. Throws DBException with the reason, which quotes nothing of the URL.
MysqlAddress parseMysqlUrl(const std::string& url);

/// Returns `address`, and where it has no password, the first line of the file that TARN_DB_PASSWORD_FILE names as its
/// password. Throws DBException when that file cannot be read, has an empty first line, or gives accounts outside its
/// group any right.
MysqlAddress withPasswordFile(MysqlAddress address);

/// Returns `text` with the byte that each `%` and two hexadecimal digits stand for. Throws DBException for any other
/// use of '%' and for a NUL.
std::string percentDecoded(const std::string& text);

/// Returns `url` for messages: without what may be a password, and without control characters.
std::string withoutPassword(const std::string& url);

} // namespace tarn::db

// Owning handles for the SQLite C API: a connection and a prepared statement, closed and finalised
// when they go out of scope. Declare statements after their connection so they are finalised first.
#pragma once

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace crumble {

struct SqliteDbCloser {
  void operator()(sqlite3* db) const noexcept;
};
struct SqliteStatementFinalizer {
  void operator()(sqlite3_stmt* statement) const noexcept;
};

using SqliteDb = std::unique_ptr<sqlite3, SqliteDbCloser>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteStatementFinalizer>;

}  // namespace crumble

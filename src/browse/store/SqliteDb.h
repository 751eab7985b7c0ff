#pragma once
// A thin owner of one SQLite connection and its prepared statements, for the thumbnail store.
// Values always travel as bound parameters, so names with quotes or any other bytes are safe.
// Every failure throws ESqlite with SQLite's result code; Damaged() tells a file that is not a
// readable database of ours (garbage, truncated, wrong schema) from other failures (a full
// disk, a lock held elsewhere). One thread at a time.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pixolet {

class ESqlite : public std::runtime_error {
 public:
  ESqlite(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
  int Code() const { return code_; }
  // The file is not a readable database of ours.
  bool Damaged() const;

 private:
  int code_;
};

// Our own result for a database whose tables are not the expected ones.
inline constexpr int kSqliteWrongSchema = 0x10000 | SQLITE_NOTADB;

class TSqlStatement {
 public:
  TSqlStatement(sqlite3* db, std::string_view sql);
  ~TSqlStatement();
  TSqlStatement(const TSqlStatement&) = delete;
  TSqlStatement& operator=(const TSqlStatement&) = delete;

  TSqlStatement& Bind(int index, std::string_view text);
  TSqlStatement& Bind(int index, int64_t value);
  TSqlStatement& Bind(int index, std::span<const uint8_t> blob);
  // True while a row is available.
  bool Step();
  // Steps to the end (for statements without rows); returns the rows changed.
  int Run();
  void Reset();

  int64_t Int(int column) const;
  std::string Text(int column) const;
  std::span<const uint8_t> Blob(int column) const;  // valid until the next Step or Reset

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class TSqlDatabase {
 public:
  // Opens (create: or creates) the file; ":memory:" gives a private in-memory database.
  TSqlDatabase(const std::filesystem::path& file, bool create);
  ~TSqlDatabase();
  TSqlDatabase(const TSqlDatabase&) = delete;
  TSqlDatabase& operator=(const TSqlDatabase&) = delete;

  void Exec(std::string_view sql);
  TSqlStatement Prepare(std::string_view sql) { return TSqlStatement(db_, sql); }
  // Whether the database holds no table yet (a new or empty file).
  bool Blank();
  bool InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }
  sqlite3* Handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

[[noreturn]] void ThrowSqlite(sqlite3* db, int code);

}  // namespace pixolet

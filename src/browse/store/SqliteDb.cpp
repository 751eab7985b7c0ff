/*
 * Wraps SQLite's C interface so that every failing call becomes an ESqlite carrying the
 * connection's extended result code and message. TSqlDatabase opens one connection with extended
 * codes and a busy timeout turned on. TSqlStatement prepares against that raw handle, binds
 * parameters as copies, steps through rows and reads columns. A statement whose step fails is
 * reset before the throw, so it can be stepped again afterwards.
 */
#include "browse/store/SqliteDb.h"

namespace pixolet {

// Extended codes keep the primary result in their low byte, so masking with 0xFF maps for example
// SQLITE_CORRUPT_INDEX back to SQLITE_CORRUPT.
bool ESqlite::Damaged() const {
  const int primary = code_ & 0xFF;
  return code_ == kSqliteWrongSchema || primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ||
         primary == SQLITE_FORMAT;
}

// With a connection, both the message and the extended code come from its last error. Without one,
// the code passed in is described by sqlite3_errstr and thrown as it is.
void ThrowSqlite(sqlite3* db, int code) {
  std::string what = "SQLite: ";
  what += db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  throw ESqlite(db ? sqlite3_extended_errcode(db) : code, what);
}

TSqlStatement::TSqlStatement(sqlite3* db, std::string_view sql) : db_(db) {
  // Passing the length lets sql be a string_view without a terminator. The constructor throws, so
  // its destructor never runs; that is why the statement is finalized here, which is harmless when
  // it is null.
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt_);
    ThrowSqlite(db, rc);
  }
}

TSqlStatement::~TSqlStatement() {
  sqlite3_finalize(stmt_);
}

TSqlStatement& TSqlStatement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the text or blob view may die as soon
  // as Bind returns.
  const int rc =
      sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) ThrowSqlite(db_, rc);
  return *this;
}

TSqlStatement& TSqlStatement::Bind(int index, int64_t value) {
  const int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) ThrowSqlite(db_, rc);
  return *this;
}

TSqlStatement& TSqlStatement::Bind(int index, std::span<const uint8_t> blob) {
  const int rc = sqlite3_bind_blob64(stmt_, index, blob.data(), blob.size(), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) ThrowSqlite(db_, rc);
  return *this;
}

// Any result other than ROW or DONE resets the statement before throwing. SQLITE_BUSY arrives only
// after the connection's busy timeout has run out.
bool TSqlStatement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  sqlite3_reset(stmt_);
  ThrowSqlite(db_, rc);
}

// sqlite3_changes counts the rows of the connection's latest INSERT, UPDATE or DELETE, so it
// speaks for this statement only when it is one of those.
int TSqlStatement::Run() {
  while (Step()) {
  }
  return sqlite3_changes(db_);
}

// Clearing the bindings sets every parameter back to NULL, so a reused statement carries no value
// over from its last use.
void TSqlStatement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int64_t TSqlStatement::Int(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

// column_text is called before column_bytes so that the length is that of the UTF-8 text. A NULL
// column gives an empty string.
std::string TSqlStatement::Text(int column) const {
  const auto* p = sqlite3_column_text(stmt_, column);
  return p ? std::string(reinterpret_cast<const char*>(p),
                         static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
           : std::string();
}

// SQLite returns a null pointer for a zero-length blob, so NULL and empty both become an empty
// span.
std::span<const uint8_t> TSqlStatement::Blob(int column) const {
  const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
  const int n = sqlite3_column_bytes(stmt_, column);
  return p && n > 0 ? std::span<const uint8_t>(p, static_cast<size_t>(n))
                    : std::span<const uint8_t>();
}

// NOMUTEX drops SQLite's own locking on this connection, hence one thread at a time. PRIVATECACHE
// keeps it from sharing a cache with other connections in the process.
TSqlDatabase::TSqlDatabase(const std::filesystem::path& file, bool create) {
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) |
                    SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
  const int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
  // A failed open can still hand back a handle. Its code and message are read before it is closed,
  // which is why ThrowSqlite is not used here.
  if (rc != SQLITE_OK) {
    const int code = db_ ? sqlite3_extended_errcode(db_) : rc;
    std::string what = "SQLite: ";
    what += db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    throw ESqlite(code, what);
  }
  // With extended codes on, Code() and Damaged() see results such as SQLITE_CORRUPT_INDEX rather
  // than only the primary code.
  sqlite3_extended_result_codes(db_, 1);
  // A second store in another process may hold the file for a moment.
  sqlite3_busy_timeout(db_, 2000);
}

TSqlDatabase::~TSqlDatabase() {
  // Statements are finalized by their owners first; close_v2 copes with stragglers.
  sqlite3_close_v2(db_);
}

void TSqlDatabase::Exec(std::string_view sql) {
  const std::string text(sql);
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) ThrowSqlite(db_, rc);
}

// sqlite_schema lists every table, index, view and trigger, so a count of zero means a new or
// empty file.
bool TSqlDatabase::Blank() {
  auto stmt = Prepare("SELECT count(*) FROM sqlite_schema");
  return stmt.Step() && stmt.Int(0) == 0;
}

}  // namespace pixolet

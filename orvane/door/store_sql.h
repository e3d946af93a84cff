// The SQL of the store and the node calls, one text for both databases:
// parameters are "?", '@' stands for the store's table, and what the two
// write differently (column types, the counting key) comes from the Dialect.
// The upsert is ON CONFLICT, which both take.
#pragma once

#include <string>
#include <string_view>

#include "orvane/door/store_backend.h"

namespace orv::store_sql {

// `pattern` with its '@' the table.
inline std::string On(std::string_view pattern, const std::string& table) {
  std::string sql(pattern);
  const size_t at = sql.find('@');
  // Only the first '@' is replaced, so a pattern names its table once; one without '@' comes back
  // unchanged.
  if (at != std::string::npos) sql.replace(at, 1, table);
  return sql;
}

inline std::string CreateStore(const store_db::Dialect& d, const std::string& table) {
  // `table` goes in as it is, so it must come already quoted, as TableName gives it.
  return "CREATE TABLE IF NOT EXISTS " + table + "(key " + d.text + " PRIMARY KEY, value " +
         d.bytes + " NOT NULL)";
}
// A missing key gives no row, while an empty value gives a row, since value is never NULL.
inline constexpr std::string_view kGet = "SELECT value FROM @ WHERE key=?";
// `excluded` is the row the insert brought, so new and existing keys take the same two parameters.
inline constexpr std::string_view kPut =
    "INSERT INTO @(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value=excluded.value";
inline constexpr std::string_view kRemove = "DELETE FROM @ WHERE key=?";
inline constexpr std::string_view kKeysFrom = "SELECT key FROM @ WHERE key >= ? ORDER BY key";
// The upper bound is left out: from "a:" to "a;" finds a:1 and a:2 but not a; itself, which is how
// a prefix can be listed.
inline constexpr std::string_view kKeysBetween =
    "SELECT key FROM @ WHERE key >= ? AND key < ? ORDER BY key";

// Who is here, and what waits for whom.
inline std::string CreateNodes(const store_db::Dialect& d) {
  const std::string text = d.text, integer = d.integer;
  return "CREATE TABLE IF NOT EXISTS orv_nodes(session " + text + " PRIMARY KEY, board " + text +
         " NOT NULL, node " + integer + " NOT NULL, name " + text + " NOT NULL, host " + text +
         " NOT NULL, pid " + integer + " NOT NULL, beat " + integer + " NOT NULL)";
}
inline std::string CreateMessages(const store_db::Dialect& d) {
  const std::string text = d.text, integer = d.integer;
  // The sender's board, node and name are copied into each message, so it can still be shown after
  // the sender's row in orv_nodes is gone.
  return "CREATE TABLE IF NOT EXISTS orv_messages(id " + std::string(d.id) + ", to_session " +
         text + " NOT NULL, from_session " + text + " NOT NULL, from_board " + text +
         " NOT NULL, from_node " + integer + " NOT NULL, from_name " + text + " NOT NULL, text " +
         d.bytes + " NOT NULL)";
}
inline constexpr std::string_view kAllNodes = "SELECT session, host, pid, beat FROM orv_nodes";
inline constexpr std::string_view kDropNode = "DELETE FROM orv_nodes WHERE session=?";
// No foreign key ties the two tables: dropping a node leaves its messages until this runs, and
// those it sent to others stay.
inline constexpr std::string_view kDropWaiting = "DELETE FROM orv_messages WHERE to_session=?";
// All seven columns are given each time, so a beat also puts back a row that was dropped
// meanwhile.
inline constexpr std::string_view kBeat =
    "INSERT INTO orv_nodes(session, board, node, name, host, pid, beat) VALUES(?, ?, ?, ?, ?, ?, "
    "?) "
    "ON CONFLICT(session) DO UPDATE SET board=excluded.board, node=excluded.node, "
    "name=excluded.name, host=excluded.host, pid=excluded.pid, beat=excluded.beat";
// Without ON CONFLICT a session already listed makes this fail instead of being overwritten.
inline constexpr std::string_view kJoin =
    "INSERT INTO orv_nodes(session, board, node, name, host, pid, beat) VALUES(?, ?, ?, ?, ?, ?, "
    "?)";
inline constexpr std::string_view kOnNode =
    "SELECT session FROM orv_nodes WHERE board=? AND node=? AND host=?";
inline constexpr std::string_view kListed =
    "SELECT session, board, node, name FROM orv_nodes ORDER BY board, node";
// A count gives one row even when nothing waits, with 0 in it.
inline constexpr std::string_view kWaitingFrom =
    "SELECT count(*) FROM orv_messages WHERE to_session=? AND from_session=?";
inline constexpr std::string_view kSend =
    "INSERT INTO orv_messages(to_session, from_session, from_board, from_node, from_name, text) "
    "VALUES(?, ?, ?, ?, ?, ?)";
// The growing id keeps the order of sending. Reading removes nothing; kDropWaiting does, and it
// takes every row for the session, read or not.
inline constexpr std::string_view kWaitingFor =
    "SELECT from_board, from_node, from_name, text FROM orv_messages WHERE to_session=? ORDER BY "
    "id";

}  // namespace orv::store_sql

#pragma once
// The PostgreSQL choice of --database: a "postgresql://" URL or a libpq
// conninfo, shared by any number of server instances.
#include <optional>
#include <string>

#include "platform/server/pg_connection.h"
#include "server/store.h"

namespace dg {

// Connects once, so that a wrong address or password is told at start; then
// a pool of 16 connections that all write (PostgreSQL needs no single
// writer). Nothing, with `error` set, when the database cannot be reached.
// The error never repeats the URL, which may hold a password.
std::optional<StoreOptions> OpenPostgresDatabase(const std::string& url, std::string& error);

}  // namespace dg

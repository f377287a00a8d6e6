/*
 * Tries one connection, then returns the pool setup for PostgreSQL; a failed try becomes the text
 * in `error`.
 */
#include "server/database_postgres.h"

namespace dg {

std::optional<StoreOptions> OpenPostgresDatabase(const std::string& url, std::string& error) {
    try {
        OpenPostgres(url);
    } catch (const SqlError& e) {
        error = e.what();
        return std::nullopt;
    }
    StoreOptions options;
    options.connect = PostgresFactory(url);
    options.writers = 16;
    // Without readers, Store sends its reads through the writers' pool.
    options.readers = 0;
    return options;
}

}  // namespace dg

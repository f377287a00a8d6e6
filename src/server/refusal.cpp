/*
 * Fills a response with a status and a JSON error, and puts the same code in logError.
 */
#include "server/refusal.h"

#include "server/json_writer.h"

namespace dg {

void Refuse(HttpResponse& r, int status, const char* code, const std::string& message) {
    r.status = status;
    JsonWriter w;
    w.Open().String("error", code).String("message", message).Close();
    r.body = w.Take();
    r.logError = code;
}

}  // namespace dg

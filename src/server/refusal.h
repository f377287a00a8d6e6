#pragma once
// A refused request's answer: {"error":"code","message":"text a player can read"}.
#include <string>

#include "platform/server/http_server.h"

namespace dg {

void Refuse(HttpResponse& response, int status, const char* code, const std::string& message);

}  // namespace dg

-- wrk script: list pages only, as the game asks for them. Every request is
-- another player (its own X-Device-Id), query and page, so neither the
-- page cache nor the player cache sees one request over and over.
--   wrk -t2 -c8 -d30s --latency -s lists.lua http://127.0.0.1:PORT -- players.txt
-- players.txt (from seed.py): one "deviceId playerId" per line.

local common = dofile((debug.getinfo(1, "S").source:sub(2):match("(.*/)") or "./") .. "common.lua")

function setup(thread) common.setup(thread) end

function init(args) common.init(args) end

function request()
    return common.list_request()
end

function response(status, headers, body) common.response(status, headers, body) end

function done(summary, latency, requests) common.done(summary, latency, requests) end

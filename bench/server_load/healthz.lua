-- wrk script: /healthz only, the proxy's check, with the same summary as
-- the other scripts.
--   wrk -t1 -c8 -d30s --latency -s healthz.lua http://127.0.0.1:PORT -- players.txt

local common = dofile((debug.getinfo(1, "S").source:sub(2):match("(.*/)") or "./") .. "common.lua")

function setup(thread) common.setup(thread) end

function init(args) common.init(args) end

function request()
    return wrk.format("GET", "/healthz")
end

function response(status, headers, body) common.response(status, headers, body) end

function done(summary, latency, requests) common.done(summary, latency, requests) end

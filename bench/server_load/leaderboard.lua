-- wrk script: leaderboard requests only, each by another player and for
-- another course, to run beside lists.lua and read the boards' latency
-- under the list-page load:
--   wrk -t2 -c8 -d30s -s lists.lua URL -- players.txt &
--   wrk -t1 -c2 -d30s --latency -s leaderboard.lua URL -- players.txt COURSES

local common = dofile((debug.getinfo(1, "S").source:sub(2):match("(.*/)") or "./") .. "common.lua")

function setup(thread) common.setup(thread) end

function init(args) common.init(args) end

function request()
    local n = common.next()
    local p = common.player(n)
    local course = (n * 7) % common.courses + 1
    return wrk.format("GET", "/course/leaderboard?courseId=" .. course .. "&playerId=" .. p.id, common.headers(p))
end

function response(status, headers, body) common.response(status, headers, body) end

function done(summary, latency, requests) common.done(summary, latency, requests) end

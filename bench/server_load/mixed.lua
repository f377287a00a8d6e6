-- wrk script: the mixed load of many players at once. Of every 100
-- requests, 70 are list pages, 15 course fetches, 12 runs and 3 uploads.
--   wrk -t2 -c200 -d30s --latency -s mixed.lua http://127.0.0.1:PORT -- \
--       players.txt COURSES course.b64
-- Uploads come from players who own no course yet (seed.py leaves some), so
-- the first upload of each creates a course and the rest are repeats that
-- change nothing: the quota of 15 is never reached.

local common = dofile((debug.getinfo(1, "S").source:sub(2):match("(.*/)") or "./") .. "common.lua")

local data

function setup(thread) common.setup(thread) end

function init(args)
    common.init(args)
    local file = assert(io.open(args[3] or "course.b64", "rb"))
    data = file:read("*a"):gsub("%s+", "")
    file:close()
end

local function course_of(n)
    return (n * 37) % common.courses + 1
end

function request()
    local n = common.next()
    local kind = n % 100
    if kind < 70 then return common.list_request() end
    local p = common.player(n)
    if kind < 85 then
        return wrk.format("GET", string.format("/course?courseId=%d&playerId=%d", course_of(n), p.id),
            common.headers(p))
    end
    if kind < 97 then
        local like = n % 3 == 0
        local body = string.format(
            '{"courseId":%d,"playerId":%d,"like":%s,"dislike":false,"report":false,"cleared":%s}',
            course_of(n), p.id, tostring(like), tostring(n % 2 == 0))
        return wrk.format("POST", "/courses/run", common.headers(p, true), body)
    end
    local uploader = common.uploader(n)
    local body = string.format('{"id":-1,"name":"Load %d","data":"%s","ownerId":%d}',
        uploader.id, data, uploader.id)
    return wrk.format("POST", "/courses", common.headers(uploader, true), body)
end

function response(status, headers, body) common.response(status, headers, body) end

function done(summary, latency, requests) common.done(summary, latency, requests) end

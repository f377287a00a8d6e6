-- wrk script: list pages with web traffic mixed in. Of every 100 requests,
-- PAGE_SHARE (default 20) are web pages: course pages, their pictures and
-- the gallery; the rest are list pages as in lists.lua.
--   wrk -t2 -c8 -d30s --latency -s pages.lua http://127.0.0.1:PORT -- \
--       players.txt COURSES [PAGE_SHARE]

local common = dofile((debug.getinfo(1, "S").source:sub(2):match("(.*/)") or "./") .. "common.lua")

local share = 20
local digits = "0123456789ABCDEFGHJKMNPQRSTVWXYZ"

-- The share code of a course id, as the game shows it.
local function code(id)
    local text = ""
    repeat
        local d = id % 32
        text = digits:sub(d + 1, d + 1) .. text
        id = math.floor(id / 32)
    until id == 0
    while #text < 4 do text = "0" .. text end
    local sum = 0
    for i = 1, #text do sum = sum + (digits:find(text:sub(i, i), 1, true) - 1) * i end
    local c = sum % 32
    return text .. digits:sub(c + 1, c + 1)
end

function setup(thread) common.setup(thread) end

function init(args)
    common.init(args)
    if args[3] then share = tonumber(args[3]) end
end

function request()
    local n = common.next()
    if n % 100 >= share then return common.list_request() end
    -- A few hundred popular courses: their pictures stay cached, as shared links' do.
    local course = (n * 37) % math.min(common.courses, 300) + 1
    local kind = n % 10
    if kind < 5 then return wrk.format("GET", "/c/" .. code(course)) end
    if kind < 9 then return wrk.format("GET", "/c/" .. code(course) .. ".png") end
    return wrk.format("GET", "/?list=" .. (n % 2 == 0 and "newest" or "popular"))
end

function response(status, headers, body) common.response(status, headers, body) end

function done(summary, latency, requests) common.done(summary, latency, requests) end

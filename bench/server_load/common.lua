-- What the wrk scripts share: the players seed.py made, rotating requests,
-- and a count of statuses and body sizes per thread, printed at the end.
local M = {}

local queries = { "Newest", "Popular", "Best", "Hardest", "Easiest" }
local threads = {}
local thread_count = 0

function M.setup(thread)
    thread_count = thread_count + 1
    thread:set("index", thread_count)
    table.insert(threads, thread)
end

local players = {}
local idle = {}  -- players who own no course
local counter = 0
M.courses = 20000

function M.init(args)
    local file = args[1] or os.getenv("DRIFTGRID_LOAD_PLAYERS") or "players.txt"
    for line in io.lines(file) do
        local device, id = line:match("^(%S+)%s+(%d+)")
        if device then
            local p = { device = device, id = tonumber(id) }
            table.insert(players, p)
            if not line:match("^%S+%s+%d+%s+%d") then table.insert(idle, p) end
        end
    end
    if #players == 0 then error("no players in " .. file) end
    if args[2] then M.courses = tonumber(args[2]) end
    -- Each thread starts at another place in the rotation.
    counter = (index or 1) * 7919
    ok, non2xx, bytes, bodies, statuses = 0, 0, 0, 0, {}
end

function M.next()
    counter = counter + 1
    return counter
end

function M.player(n)
    return players[(n * 31) % #players + 1]
end

function M.uploader(n)
    if #idle == 0 then error("every player owns courses: nobody can upload without a quota refusal") end
    return idle[(n * 13) % #idle + 1]
end

function M.headers(player, json)
    local h = { ["X-Device-Id"] = player.device }
    if json then h["Content-Type"] = "application/json" end
    return h
end

-- One list page: a public query (and now and then "Yours"), pages 1 to 7
-- as the client asks for them (offset 15k, limit offset + 15).
function M.list_request()
    local n = M.next()
    local p = M.player(n)
    local page = math.floor(n / 5) % 7
    local offset = page * 15
    local path
    if n % 16 == 0 then
        path = string.format("/courses?playerId=%d&query=Yours&ownerId=%d&offset=0&limit=15",
            p.id, p.id)
    else
        path = string.format("/courses?playerId=%d&query=%s&ownerId=%d&offset=%d&limit=%d",
            p.id, queries[n % #queries + 1], p.id, offset, offset + 15)
    end
    return wrk.format("GET", path, M.headers(p))
end

function M.response(status, headers, body)
    statuses[status] = (statuses[status] or 0) + 1
    if status >= 200 and status < 300 then
        ok = ok + 1
        -- On the wire: the status line, each header line and the body.
        local size = 17 + #body
        for k, v in pairs(headers) do size = size + #k + #v + 4 end
        bytes = bytes + size
    else
        non2xx = non2xx + 1
    end
end

function M.done(summary, latency, requests)
    local total_ok, total_bad, total_bytes, all = 0, 0, 0, {}
    for _, t in ipairs(threads) do
        total_ok = total_ok + t:get("ok")
        total_bad = total_bad + t:get("non2xx")
        total_bytes = total_bytes + t:get("bytes")
        for status, count in pairs(t:get("statuses")) do
            all[status] = (all[status] or 0) + count
        end
    end
    local line = {}
    for status, count in pairs(all) do table.insert(line, status .. ":" .. count) end
    table.sort(line)
    io.write(string.format("requests/s %.0f  p50 %.2f ms  p99 %.2f ms  max %.2f ms\n",
        summary.requests / (summary.duration / 1e6), latency:percentile(50) / 1000,
        latency:percentile(99) / 1000, latency.max / 1000))
    io.write(string.format("2xx %d  other %d  socket errors %d/%d/%d/%d  statuses %s\n",
        total_ok, total_bad, summary.errors.connect, summary.errors.read,
        summary.errors.write, summary.errors.timeout, table.concat(line, " ")))
    if total_ok > 0 then
        io.write(string.format("mean 2xx response %.0f bytes on the wire (headers and body)\n", total_bytes / total_ok))
    end
end

return M

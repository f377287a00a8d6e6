#!/usr/bin/python3
"""The course server's web pages in a real browser: headless Chromium driven
by Selenium, against the real driftgrid-server on a free loopback port with
a database of its own.

    web_pages_browser.py BUILD_DIR [--screenshots DIR]

It opens a course page (picture loaded, preview tags), shows that a name with
markup in it stays text, signs in to the moderation page with a wrong token
and then the right one, deletes a reported course, and takes screenshots at
phone and desktop sizes. A machine without the browser fails: it never skips.
"""
import argparse
import base64
import hashlib
import http.client
import json
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
TOKEN = "browser-test-moderator-token"
SIZES = {"phone": (390, 844), "desktop": (1440, 900)}


class Server:
    def __init__(self, build, work):
        self.work = work
        moderators = os.path.join(work, "moderators")
        with open(moderators, "w") as f:
            f.write("mod %s\n" % hashlib.sha256(TOKEN.encode()).hexdigest())
        self.database = os.path.join(work, "courses.db")
        port_file = os.path.join(work, "port")
        self.log = open(os.path.join(work, "server.log"), "w")
        self.process = subprocess.Popen(
            [os.path.join(build, "tools/server/driftgrid-server"), "--port", "0", "--port-file",
             port_file, "--database", "sqlite:" + self.database, "--moderators", moderators,
             "--rate-limits", "off", "--drain-seconds", "0", "--public-lists", "all",
             "--web", os.path.join(build, "web")],
            stdout=self.log, stderr=subprocess.STDOUT)
        for _ in range(500):
            if os.path.exists(port_file) and open(port_file).read().strip():
                break
            if self.process.poll() is not None:
                raise SystemExit("the server did not start")
            time.sleep(0.01)
        self.port = int(open(port_file).read())
        self.url = "http://127.0.0.1:%d" % self.port

    def call(self, method, path, body=None, headers=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        headers = dict(headers or {})
        data = None
        if body is not None:
            data = json.dumps(body)
            headers["Content-Type"] = "application/json"
        connection.request(method, path, body=data, headers=headers)
        reply = connection.getresponse()
        text = reply.read()
        connection.close()
        return reply.status, text

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(timeout=20)
        self.log.close()


def make_courses(build, work, count):
    tool = os.path.join(build, "tools/course_tool/driftgrid-course")
    courses = []
    for seed in range(1, count + 1):
        out = os.path.join(work, "course%d.b64" % seed)
        subprocess.run([tool, "generate", "--seed", str(seed), "--tier", str(1 + seed % 6),
                        "--to", "base64", "-o", out], check=True, stdout=subprocess.DEVNULL)
        courses.append(open(out).read().strip())
    return courses


def share_code(course_id):
    digits = "0123456789ABCDEFGHJKMNPQRSTVWXYZ"
    text = ""
    while True:
        text = digits[course_id % 32] + text
        course_id //= 32
        if course_id == 0:
            break
    text = text.rjust(4, "0")
    check = sum(digits.index(c) * (i + 1) for i, c in enumerate(text)) % 32
    return text + digits[check]


def seed(server, build, work):
    """Two authors' courses, a few plays and likes, and reports on two of them."""
    names = ["Sunny Loop", "Oil Slick Alley", "Frozen Switchback", "Turret Gauntlet",
             "Magnet Bay", "Laser Lagoon", "Sandy Sprint", "Long Way Round"]
    data = make_courses(build, work, len(names))
    ids = {}
    for author, device in (("Mara", "browser-author-1"), ("Teo", "browser-author-2")):
        status, body = server.call("GET", "/players?deviceId=" + device)
        assert status == 200, body
        player = json.loads(body)["id"]
        server.call("POST", "/players/username", {"playerId": player, "username": author},
                    {"X-Device-Id": device})
        for i, name in enumerate(names):
            if (i % 2 == 0) != (author == "Mara"):
                continue
            status, body = server.call("POST", "/courses", {"id": -1, "name": name, "data": data[i],
                                                            "ownerId": player},
                                       {"X-Device-Id": device})
            assert status == 200, body
    status, body = server.call("GET", "/courses?playerId=0&query=Newest&ownerId=0&offset=0&limit=50",
                               headers={"Authorization": "Bearer " + TOKEN})
    assert status == 200, body
    for row in json.loads(body)["courses"]:
        ids[row["course"]["name"]] = (row["course"]["id"], row["owner"]["id"])
    # Players who play, like and report.
    for n in range(6):
        device = "browser-player-%d" % n
        player = json.loads(server.call("GET", "/players?deviceId=" + device)[1])["id"]
        for name, (course, _) in ids.items():
            run = {"courseId": course, "playerId": player, "like": (n + course) % 3 == 0,
                   "dislike": (n + course) % 5 == 0, "cleared": (n + course) % 2 == 0,
                   "report": name in ("Magnet Bay", "Laser Lagoon") and n < 2}
            if run["like"] and run["dislike"]:
                run["dislike"] = False
            status, body = server.call("POST", "/courses/run", run, {"X-Device-Id": device})
            assert status == 200, body
    # A name and a username with markup, as an older server could have stored
    # them (the upload path cleans names today): the pages must show them as text.
    db = sqlite3.connect(server.database, timeout=10)
    db.execute("UPDATE courses SET name = ? WHERE id = ?",
               ("<script>window.pwned=1</script>Loop", ids["Long Way Round"][0]))
    db.execute("UPDATE players SET username = ? WHERE id = ?",
               ("<img src=x onerror=window.pwned=2>", ids["Long Way Round"][1]))
    db.commit()
    db.close()
    return ids


def browser(width, height, downloads):
    """Chromium with its profile, caches and downloads in the test's own folder."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                 "--hide-scrollbars", "--force-device-scale-factor=1",
                 "--window-size=%d,%d" % (width, height),
                 "--user-data-dir=" + os.path.join(os.path.dirname(downloads), "profile-%d" % width)):
        options.add_argument(flag)
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False})
    driver = webdriver.Chrome(service=Service(executable_path=CHROMEDRIVER), options=options)
    driver.set_window_size(width, height)
    # The viewport itself, whatever the window's frame takes.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 1,
                            "mobile": width < 600})
    return driver


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def wait_for(condition, message, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(message)


def picture_loaded(driver, selector):
    return driver.execute_script(
        "const i = document.querySelector(arguments[0]);"
        "return !!i && i.complete && i.naturalWidth === 1200 && i.naturalHeight === 630;", selector)


def course_page(driver, server, ids):
    from selenium.webdriver.common.by import By
    code = share_code(ids["Sunny Loop"][0])
    driver.get(server.url + "/c/" + code)
    check(driver.title == "Sunny Loop · Driftgrid", "title: " + driver.title)
    wait_for(lambda: picture_loaded(driver, "img.picture"), "the course picture did not load")
    meta = lambda key: driver.execute_script(
        "const m = document.querySelector(`meta[property='${arguments[0]}'], meta[name='${arguments[0]}']`);"
        "return m && m.content;", key)
    check(meta("og:title") == "Sunny Loop", "og:title")
    check(meta("og:image") == server.url + "/c/" + code + ".png", "og:image: %s" % meta("og:image"))
    check(meta("og:url") == server.url + "/c/" + code, "og:url")
    check(meta("og:image:width") == "1200" and meta("og:image:height") == "630", "image size")
    check(meta("twitter:card") == "summary_large_image", "twitter:card")
    check(meta("twitter:image") == meta("og:image"), "twitter:image")
    check("Mara" in driver.find_element(By.CSS_SELECTOR, ".by").text, "author")
    play = driver.find_element(By.CSS_SELECTOR, "a.play")
    check(play.get_attribute("href") == "driftgrid://course/" + code, "play link")
    check("plays" in driver.find_element(By.CSS_SELECTOR, ".stats").text, "stats")


def markup_stays_text(driver, server, ids):
    from selenium.webdriver.common.by import By
    code = share_code(ids["Long Way Round"][0])
    driver.get(server.url + "/c/" + code)
    name = driver.find_element(By.CSS_SELECTOR, "h1.name").text
    check(name == "<script>window.pwned=1</script>Loop", "name shown as: " + name)
    author = driver.find_element(By.CSS_SELECTOR, ".author").text
    check(author == "<img src=x onerror=window.pwned=2>", "author shown as: " + author)
    check(driver.execute_script("return window.pwned === undefined;"), "markup ran")
    check(not driver.find_elements(By.CSS_SELECTOR, "main script, main img:not(.picture)"),
          "markup became elements")
    driver.get(server.url + "/")
    check(driver.execute_script("return window.pwned === undefined;"), "markup ran in the gallery")
    check("<script>window.pwned=1</script>Loop" in driver.find_element(By.CSS_SELECTOR, "nav.tabs ~ ul.gallery").text,
          "the gallery shows the name as text")


def reported_names(driver):
    # Read in one go: a row may leave the list between two calls.
    return sorted(driver.execute_script(
        "return [...document.querySelectorAll('#reported .name')].map(e => e.textContent)"))


def confirm(driver):
    from selenium.webdriver.common.by import By
    wait_for(lambda: driver.find_element(By.ID, "confirm").get_attribute("open") is not None,
             "no confirmation asked")
    driver.find_element(By.ID, "confirm-yes").click()


def moderation(driver, server, ids, downloads):
    from selenium.webdriver.common.by import By
    driver.get(server.url + "/moderate")
    driver.find_element(By.ID, "token").send_keys("not-the-token")
    driver.find_element(By.ID, "sign-in").click()
    error = wait_for(lambda: driver.find_element(By.ID, "login-error").is_displayed() and
                     driver.find_element(By.ID, "login-error").text, "a wrong token was not told")
    check("not valid" in error, "wrong token message: " + error)
    check(driver.execute_script("return sessionStorage.length") == 0, "a wrong token was kept")
    check(not driver.find_element(By.ID, "queue").is_displayed(), "the queue shows to a wrong token")

    driver.find_element(By.ID, "token").send_keys(TOKEN)
    driver.find_element(By.ID, "sign-in").click()
    wait_for(lambda: len(reported_names(driver)) == 2, "the reported courses did not show")
    check(reported_names(driver) == ["Laser Lagoon", "Magnet Bay"], str(reported_names(driver)))
    check(driver.execute_script("return sessionStorage.getItem('driftgrid.moderatorToken')") == TOKEN,
          "the token is not in the tab's session storage")
    check(driver.execute_script("return localStorage.length") == 0 and not driver.get_cookies(),
          "the token went somewhere else than the session storage")
    wait_for(lambda: driver.execute_script(
        "return [...document.querySelectorAll('#reported img')].every(i => i.complete && i.naturalWidth === 1200)"),
        "the reported courses' pictures did not load")

    # Play saves the course file, after asking.
    first = driver.find_elements(By.CSS_SELECTOR, "#reported > li")[0]
    first.find_element(By.XPATH, ".//button[text()='Play']").click()
    confirm(driver)
    code = share_code(int(first.get_attribute("data-course")))
    wait_for(lambda: os.path.exists(os.path.join(downloads, code + ".b64")), "Play saved no file")

    # Delete, after a cancelled first try.
    row = [r for r in driver.find_elements(By.CSS_SELECTOR, "#reported > li")
           if r.find_element(By.CSS_SELECTOR, ".name").text == "Magnet Bay"][0]
    row.find_element(By.XPATH, ".//button[text()='Delete']").click()
    wait_for(lambda: driver.find_element(By.ID, "confirm").get_attribute("open") is not None, "no confirm")
    driver.find_element(By.ID, "confirm-no").click()
    check(reported_names(driver) == ["Laser Lagoon", "Magnet Bay"], "a cancelled delete deleted")
    row.find_element(By.XPATH, ".//button[text()='Delete']").click()
    confirm(driver)
    wait_for(lambda: reported_names(driver) == ["Laser Lagoon"], "the deleted course stayed listed")
    # Gone from the API too, and from its public page.
    status, body = server.call("GET", "/courses?query=Reported&playerId=0&ownerId=0&offset=0&limit=50",
                               headers={"Authorization": "Bearer " + TOKEN})
    check([r["course"]["name"] for r in json.loads(body)["courses"]] == ["Laser Lagoon"], body)
    status, _ = server.call("GET", "/course?courseId=%d&playerId=0" % ids["Magnet Bay"][0],
                            headers={"Authorization": "Bearer " + TOKEN})
    check(status == 404, "the deleted course is still served: %d" % status)
    check(server.call("GET", "/c/" + share_code(ids["Magnet Bay"][0]))[0] == 404, "page still up")
    # After a reload the list is the server's again, and the tab still holds the token.
    driver.refresh()
    wait_for(lambda: reported_names(driver) == ["Laser Lagoon"], "the list came back different")


def screenshots(server, ids, out, downloads):
    pages = {"gallery": "/", "course": "/c/" + share_code(ids["Sunny Loop"][0]),
             "moderate": "/moderate", "missing": "/c/ZZZZZ"}
    for size, (width, height) in SIZES.items():
        driver = browser(width, height, downloads)
        try:
            for name, path in pages.items():
                driver.get(server.url + path)
                if name == "moderate":
                    driver.execute_script("sessionStorage.setItem('driftgrid.moderatorToken', arguments[0])", TOKEN)
                    driver.get(server.url + path)
                    wait_for(lambda: driver.execute_script(
                        "return document.querySelectorAll('#reported img').length > 0 &&"
                        " [...document.querySelectorAll('#reported img')].every(i => i.complete && i.naturalWidth)"),
                        "the moderation page did not fill")
                else:
                    wait_for(lambda: driver.execute_script(
                        "return document.readyState === 'complete' && document.fonts.status === 'loaded' &&"
                        " [...document.images].filter(i => i.getBoundingClientRect().top < innerHeight)"
                        ".every(i => i.complete && i.naturalWidth)"),
                        "the %s page did not finish loading" % name)
                scroll = driver.execute_script("return document.documentElement.scrollWidth")
                check(scroll <= width, "%s at %dx%d scrolls sideways (%d px)" % (name, width, height, scroll))
                driver.save_screenshot(os.path.join(out, "%s-%s.png" % (name, size)))
        finally:
            driver.quit()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--screenshots", help="keep the screenshots in this folder")
    args = parser.parse_args()
    for program in (CHROMIUM, CHROMEDRIVER):
        if not os.access(program, os.X_OK):
            print("FAILED: %s is missing (Debian: chromium, chromium-driver)" % program)
            return 1
    try:
        import selenium  # noqa: F401
    except ImportError:
        print("FAILED: Selenium is missing (Debian: python3-selenium)")
        return 1
    work = tempfile.mkdtemp(prefix="web-pages-")
    # The browser keeps its settings and caches under HOME: keep them here.
    for name in ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
        os.environ[name] = work
    server = None
    try:
        server = Server(os.path.abspath(args.build), work)
        ids = seed(server, args.build, work)
        downloads = os.path.join(work, "downloads")
        os.makedirs(downloads)
        driver = browser(1440, 900, downloads)
        try:
            course_page(driver, server, ids)
            markup_stays_text(driver, server, ids)
            moderation(driver, server, ids, downloads)
        finally:
            driver.quit()
        shots = args.screenshots or os.path.join(work, "screenshots")
        os.makedirs(shots, exist_ok=True)
        screenshots(server, ids, shots, downloads)
        server.stop()
        server = None
        print("web pages: all browser checks passed")
        return 0
    except AssertionError as failure:
        print("FAILED:", failure)
        if server:
            print(open(os.path.join(work, "server.log")).read()[-3000:])
        return 1
    finally:
        if server:
            server.process.kill()
            server.process.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

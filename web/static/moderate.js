// The moderation page: the reported courses, through the server's JSON API
// with the moderator's token. The token lives in this tab's session storage
// only; every name is put on the page as text, never as markup.
"use strict";

(() => {
    const TOKEN_KEY = "driftgrid.moderatorToken";
    const DIGITS = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    const byId = (id) => document.getElementById(id);
    const pictures = [];  // object URLs to let go of on the next load
    let token = sessionStorage.getItem(TOKEN_KEY) || "";

    // The share code the game shows: base-32 digits (at least four) and a check digit.
    function shareCode(id) {
        let digits = "";
        do {
            digits = DIGITS[id % 32] + digits;
            id = Math.floor(id / 32);
        } while (id > 0);
        digits = digits.padStart(4, "0");
        let sum = 0;
        for (let i = 0; i < digits.length; ++i) sum += DIGITS.indexOf(digits[i]) * (i + 1);
        return digits + DIGITS[sum % 32];
    }

    class ServerError extends Error {
        constructor(status, code, message) {
            super(message);
            this.status = status;
            this.code = code;
        }
    }

    async function call(method, path, body) {
        const headers = { Authorization: "Bearer " + token };
        if (body !== undefined) headers["Content-Type"] = "application/json";
        let reply;
        try {
            reply = await fetch(path, {
                method, headers, cache: "no-store", credentials: "omit",
                body: body === undefined ? undefined : JSON.stringify(body),
            });
        } catch (e) {
            throw new ServerError(0, "offline", "The server cannot be reached.");
        }
        let data = null;
        try {
            data = await reply.json();
        } catch (e) {
            data = null;
        }
        if (!reply.ok) {
            const message = (data && data.message) || "The server answered " + reply.status + ".";
            throw new ServerError(reply.status, data && data.error, message);
        }
        return data;
    }

    function show(signedIn) {
        byId("login").hidden = signedIn;
        byId("queue").hidden = !signedIn;
    }

    function loginError(text) {
        const p = byId("login-error");
        p.textContent = text;
        p.hidden = !text;
    }

    function status(text, isError) {
        const p = byId("status");
        p.textContent = text;
        p.classList.toggle("error", !!isError);
    }

    function signOut(message) {
        token = "";
        sessionStorage.removeItem(TOKEN_KEY);
        byId("reported").replaceChildren();
        show(false);
        loginError(message || "");
        byId("token").value = "";
        byId("token").focus();
    }

    // A refused token, whenever it happens, sends the moderator back to the form.
    function refused(error) {
        if (error.status === 403 && error.code === "moderator_token") {
            signOut("That moderator token is not valid. Check it and try again.");
            return true;
        }
        return false;
    }

    function confirmAction(title, text, yes) {
        const dialog = byId("confirm");
        byId("confirm-title").textContent = title;
        byId("confirm-text").textContent = text;
        byId("confirm-yes").textContent = yes;
        return new Promise((resolve) => {
            const done = (answer) => {
                byId("confirm-yes").onclick = null;
                byId("confirm-no").onclick = null;
                dialog.oncancel = null;
                dialog.close();
                resolve(answer);
            };
            byId("confirm-yes").onclick = () => done(true);
            byId("confirm-no").onclick = () => done(false);
            dialog.oncancel = (event) => {
                event.preventDefault();
                done(false);
            };
            dialog.showModal();
        });
    }

    async function loadPicture(img, code) {
        try {
            const reply = await fetch("/c/" + code + ".png", {
                headers: { Authorization: "Bearer " + token }, cache: "no-store", credentials: "omit",
            });
            if (!reply.ok) return;
            const url = URL.createObjectURL(await reply.blob());
            pictures.push(url);
            img.src = url;
        } catch (e) {
            // The row reads without its picture.
        }
    }

    function text(tag, className, content) {
        const element = document.createElement(tag);
        if (className) element.className = className;
        element.textContent = content;
        return element;
    }

    function plural(n, one, many) {
        return n + " " + (n === 1 ? one : many);
    }

    function download(name, data) {
        const link = document.createElement("a");
        link.href = URL.createObjectURL(new Blob([data], { type: "application/octet-stream" }));
        link.download = name;
        document.body.append(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }

    function removeRows(match) {
        for (const row of [...byId("reported").children])
            if (match(row)) row.remove();
        if (!byId("reported").children.length) status("No course to report.");
    }

    // One action of a row: asks first, then calls the server and tells the outcome.
    async function act(button, question, work) {
        if (!(await confirmAction(...question))) return;
        button.disabled = true;
        try {
            status(await work());
        } catch (error) {
            if (!refused(error)) status(error.message, true);
        } finally {
            button.disabled = false;
        }
    }

    function row(summary) {
        const id = summary.course.id, owner = summary.owner.id;
        const name = summary.course.name, author = summary.owner.username || "a player with no name yet";
        const code = shareCode(id);
        const li = document.createElement("li");
        li.className = "card";
        li.dataset.course = String(id);
        li.dataset.owner = String(owner);
        const img = document.createElement("img");
        img.width = 1200;
        img.height = 630;
        img.alt = "";
        li.append(img);
        loadPicture(img, code);
        li.append(text("span", "name", name));
        li.append(text("span", "by", "by " + author));
        const stats = document.createElement("ul");
        stats.className = "stats";
        stats.append(text("li", "reports", plural(summary.reportCount, "report", "reports")));
        stats.append(text("li", "plays", plural(summary.runCount, "play", "plays")));
        stats.append(text("li", "code", "code " + code));
        li.append(stats);
        const actions = document.createElement("div");
        actions.className = "actions";
        const button = (label, className, question, work) => {
            const b = text("button", className, label);
            b.type = "button";
            b.addEventListener("click", () => act(b, question, work));
            actions.append(b);
        };
        button("Play", "", ["Play “" + name + "”?",
            "The course is saved as " + code + ".b64. Open it with: driftgrid --play " + code + ".b64", "Download"],
            async () => {
                const course = await call("GET", "/course?courseId=" + id + "&playerId=0");
                download(code + ".b64", course.course.data);
                return "Saved “" + name + "” as " + code + ".b64.";
            });
        button("Validate", "good", ["Validate “" + name + "”?",
            "Its reports are dropped and it can no longer be reported.", "Validate"],
            async () => {
                await call("POST", "/course/unreportable", { courseId: id });
                removeRows((r) => r.dataset.course === String(id));
                return "“" + name + "” is validated.";
            });
        button("Delete", "danger", ["Delete “" + name + "”?",
            "The course is taken down for everyone.", "Delete"],
            async () => {
                await call("POST", "/course/delete", { courseId: id });
                removeRows((r) => r.dataset.course === String(id));
                return "“" + name + "” is deleted.";
            });
        button("Delete player", "danger", ["Delete the player " + author + "?",
            "The player is banned and every course of theirs is taken down.", "Delete player"],
            async () => {
                await call("POST", "/player/delete", { playerId: owner });
                removeRows((r) => r.dataset.owner === String(owner));
                return "The player " + author + " is deleted.";
            });
        li.append(actions);
        return li;
    }

    async function load() {
        status("Loading the reported courses…");
        const list = await call("GET", "/courses?query=Reported&playerId=0&ownerId=0&offset=0&limit=50");
        while (pictures.length) URL.revokeObjectURL(pictures.pop());
        const courses = (list && list.courses) || [];
        byId("reported").replaceChildren(...courses.map(row));
        status(courses.length ? plural(courses.length, "reported course", "reported courses") + "." :
            "No course to report.");
    }

    async function refresh() {
        try {
            await load();
        } catch (error) {
            if (!refused(error)) status("Couldn't load the reported courses: " + error.message, true);
        }
    }

    byId("token-form").addEventListener("submit", async (event) => {
        event.preventDefault();
        const typed = byId("token").value.trim();
        if (!typed) {
            loginError("Enter the moderator token.");
            return;
        }
        token = typed;
        byId("sign-in").disabled = true;
        try {
            await load();
            sessionStorage.setItem(TOKEN_KEY, token);
            loginError("");
            byId("token").value = "";
            show(true);
        } catch (error) {
            if (!refused(error)) loginError("Couldn't sign in: " + error.message);
            token = "";
        } finally {
            byId("sign-in").disabled = false;
        }
    });
    byId("refresh").addEventListener("click", refresh);
    byId("sign-out").addEventListener("click", () => signOut(""));

    if (token) {
        show(true);
        refresh();
    } else {
        show(false);
    }
})();

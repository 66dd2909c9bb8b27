#!/usr/bin/env python3
"""Drives Debian's headless chromium over the DevTools protocol on a pipe
(fds 3 and 4: no port, no websocket), with the standard library only.

As a command: headless.py shot URL PASSWORD OUT.png [--width N --height N]
logs in to the dashboard at URL and saves a picture of its overview."""
import base64
import json
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time


class Browser:
    def __init__(self, width=1280, height=900):
        self.profile = tempfile.mkdtemp(prefix="vd-chromium-")
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        args = [shutil.which("chromium") or "chromium", "--headless", "--remote-debugging-pipe",
                "--user-data-dir=" + self.profile, "--no-first-run", "--no-default-browser-check",
                "--disable-gpu", "--disable-extensions", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--metrics-recording-only",
                "--no-proxy-server", "--window-size=%d,%d" % (width, height), "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # the sandbox refuses to run as root

        def wire():
            # Through fresh numbers: a pipe may already sit on 3 or 4.
            reading, writing = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(reading, 3)
            os.dup2(writing, 4)

        self.proc = subprocess.Popen(args, preexec_fn=wire, close_fds=False, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._next = 0
        self._answers = {}
        self._answered = threading.Condition()
        self.events = queue.Queue()
        self.dialogs = []
        threading.Thread(target=self._read, daemon=True).start()
        self.session = None
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", targetId=page["targetId"], flatten=True)["sessionId"]
        self.call("Page.enable")
        self.call("Runtime.enable")
        self.call("Network.enable")

    def _read(self):
        buf = b""
        while True:
            try:
                chunk = os.read(self._from_browser, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                with self._answered:
                    self._answers[None] = True
                    self._answered.notify_all()
                return
            buf += chunk
            while b"\0" in buf:
                raw, buf = buf.split(b"\0", 1)
                msg = json.loads(raw)
                if "id" in msg:
                    with self._answered:
                        self._answers[msg["id"]] = msg
                        self._answered.notify_all()
                else:
                    if msg.get("method") == "Page.javascriptDialogOpening":
                        self.dialogs.append(msg["params"].get("message"))
                        threading.Thread(target=lambda: self.call("Page.handleJavaScriptDialog", accept=False),
                                         daemon=True).start()
                    self.events.put(msg)

    def call(self, method, timeout=30, **params):
        self._next += 1
        ident = self._next
        msg = {"id": ident, "method": method, "params": params}
        if self.session and not method.startswith("Target."):
            msg["sessionId"] = self.session
        os.write(self._to_browser, json.dumps(msg).encode() + b"\0")
        end = time.time() + timeout
        with self._answered:
            while ident not in self._answers:
                if None in self._answers or time.time() > end:
                    raise RuntimeError("no answer to " + method)
                self._answered.wait(0.1)
            answer = self._answers.pop(ident)
        if "error" in answer:
            raise RuntimeError(method + ": " + answer["error"].get("message", ""))
        return answer.get("result", {})

    def _wait_event(self, name, timeout=30):
        end = time.time() + timeout
        while time.time() < end:
            try:
                msg = self.events.get(timeout=0.2)
            except queue.Empty:
                continue
            if msg.get("method") == name:
                return msg["params"]
        raise RuntimeError("no " + name)

    def _drain(self):
        while not self.events.empty():
            self.events.get_nowait()

    def goto(self, url):
        """Opens url and waits for its load; returns the main document's status."""
        self._drain()
        self.call("Page.navigate", url=url)
        return self._after_load()

    def _after_load(self):
        status = None
        end = time.time() + 30
        while time.time() < end:
            msg = self.events.get(timeout=30)
            if msg.get("method") == "Network.responseReceived" and msg["params"].get("type") == "Document":
                status = msg["params"]["response"]["status"]
            if msg.get("method") == "Page.loadEventFired":
                return status
        raise RuntimeError("page did not load")

    def eval(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("script failed: " + json.dumps(result["exceptionDetails"])[:300])
        return result["result"].get("value")

    def click(self, selector):
        """A real mouse click in the middle of the element; waits for the page it loads."""
        box = self.eval("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                        " return [r.x + r.width / 2, r.y + r.height / 2]; })()" % json.dumps(selector))
        self._drain()
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left", clickCount=1)
        return self._after_load()

    def type_into(self, selector, text):
        self.eval("document.querySelector(%s).focus()" % json.dumps(selector))
        self.call("Input.insertText", text=text)

    def log_in(self, base, password):
        self.goto(base + "/login")
        self.type_into("input[name=password]", password)
        return self.click("button[type=submit]")

    def cookies(self):
        return self.call("Network.getCookies")["cookies"]

    def screenshot(self, path, full=True):
        shot = self.call("Page.captureScreenshot", format="png", captureBeyondViewport=full)
        with open(path, "wb") as out:
            out.write(base64.b64decode(shot["data"]))

    def phone(self, on=True):
        if on:
            self.call("Emulation.setDeviceMetricsOverride", width=390, height=844, deviceScaleFactor=2, mobile=True)
        else:
            self.call("Emulation.clearDeviceMetricsOverride")

    def close(self):
        try:
            self.call("Browser.close", timeout=5)
        except RuntimeError:
            pass
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        for fd in (self._to_browser, self._from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def main(argv):
    if len(argv) < 4 or argv[0] != "shot":
        print(__doc__)
        return 2
    url, password, out = argv[1], argv[2], argv[3]
    with Browser() as b:
        b.log_in(url.rstrip("/"), password)
        b.goto(url.rstrip("/") + "/overview?period=90")
        b.screenshot(out, full=False)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

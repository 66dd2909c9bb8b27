#!/usr/bin/env python3
"""The dashboard in a real browser (Debian's chromium, headless, driven over
the DevTools protocol): log-in, every view's numbers against the database,
charts drawn, CSV equal to its table, escaping, and the doors without a
session.

  browser_test.py                      synthetic data plus a hostile user name
  browser_test.py --real-run DATA      a data folder the real programs reported to

VD_STATS_BIN names the service; pictures go to VD_TEST_OUTPUT."""
import csv
import http.client
import io
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
import headless  # noqa: E402

SERVICE = os.environ.get("VD_STATS_BIN") or os.path.join(HERE, "..", "..", "build", "server", "vd-stats")
RESULTS = os.environ.get("VD_TEST_OUTPUT") or tempfile.gettempdir()
os.makedirs(RESULTS, exist_ok=True)
SHANGHAI_MS = 8 * 3600 * 1000
DAY_MS = 86400 * 1000
VIEWS = ["overview", "activity", "retention", "uninstalls", "channels"]
HOSTILE = "<img src=x onerror=alert(1)>"


def local_day(ms):
    return (ms + SHANGHAI_MS) // DAY_MS


def day_text(day):
    return time.strftime("%Y-%m-%d", time.gmtime(day * 86400))


class Service:
    """vd-stats on free loopback ports with its own data folder."""

    def __init__(self, data):
        self.data = data
        ready = data + ".ready"
        if os.path.exists(ready):
            os.remove(ready)
        self.log = open(data + ".log", "ab")
        self.proc = subprocess.Popen([SERVICE, "serve", "--listen", "127.0.0.1:0", "--dashboard", "127.0.0.1:0",
                                      "--data", data, "--ready-file", ready], stdout=self.log, stderr=self.log)
        end = time.time() + 20
        while time.time() < end:
            if os.path.exists(ready):
                self.port, _, self.dashboard = (int(x) for x in open(ready).read().split())
                self.base = "http://127.0.0.1:%d" % self.dashboard
                return
            time.sleep(0.02)
        raise RuntimeError("vd-stats did not start")

    def password(self):
        return subprocess.run([SERVICE, "set-password", "--data", self.data, "--random"], check=True,
                              capture_output=True, text=True).stdout.strip()

    def stop(self):
        self.proc.terminate()
        self.proc.wait(20)
        self.log.close()


def request(port, method, path, body=None, headers=None, source="127.0.0.1"):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=20, source_address=(source, 0))
    conn.request(method, path, body=body, headers=headers or {})
    answer = conn.getresponse()
    data = answer.read().decode("utf-8")
    conn.close()
    return answer.status, dict(answer.getheaders()), data


def metric(port, name):
    _, _, text = request(port, "GET", "/metrics")
    match = re.search("^" + re.escape(name) + r" (\d+)$", text, re.M)
    return int(match.group(1)) if match else None


TABLES_JS = """[...document.querySelectorAll('table[data-table]')].map(t => ({
  name: t.dataset.table,
  rows: [...t.rows].map(r => [...r.cells].map(c => c.textContent.replace(/ [\\u25b2\\u25bc]$/, '')))}))"""
BARS_JS = """[...document.querySelectorAll('svg.chart')].map(s =>
  [...s.querySelectorAll('rect.bar')].filter(r => parseFloat(r.getAttribute('height')) > 0).length)"""


class DashboardCase(unittest.TestCase):
    """Log-in with the browser once; each test then reads views."""

    real_run = None

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vd-dashboard-")
        cls.data = os.path.join(cls.folder, "data")
        if cls.real_run:
            shutil.copytree(cls.real_run, cls.data)
        else:
            subprocess.run([SERVICE, "demo-data", "--data", cls.data, "--days", "90", "--machines", "1500"],
                           check=True, capture_output=True)
        cls.service = Service(cls.data)
        if not cls.real_run:
            # A player whose name is markup, sent as the client sends it.
            body = urllib.parse.urlencode({
                "game_id": "1306", "action": "close", "logout_time": str(int(time.time())),
                "uuid": "0A:0B:0C:0D:0E:0F", "agent_id": "1001", "site_id": "11", "user_name": HOSTILE})
            status, _, _ = request(cls.service.port, "POST", "/", body,
                                   {"Content-Type": "application/x-www-form-urlencoded"})
            assert status == 200, status
        cls.password = cls.service.password()
        cls.browser = headless.Browser()
        cls.prefix = "dashboard-real-" if cls.real_run else "dashboard-"
        cls.db = sqlite3.connect("file:%s?mode=ro" % os.path.join(cls.data, "reports.db"), uri=True)
        cls.today = local_day(int(time.time() * 1000))
        cls.first = cls.today - 89
        cls.signed_in = False

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.db.close()
        cls.service.stop()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def sign_in(self):
        if not type(self).signed_in:
            self.browser.log_in(self.service.base, self.password)
            type(self).signed_in = True

    def open_view(self, view, query="period=90"):
        self.sign_in()
        status = self.browser.goto("%s/%s?%s" % (self.service.base, view, query))
        self.assertEqual(status, 200, view)
        return {t["name"]: t["rows"] for t in self.browser.eval(TABLES_JS)}

    def session_cookie(self):
        return next(c for c in self.browser.cookies() if c["name"] == "vd_session")

    def csv_of(self, view, table, query="period=90"):
        cookie = self.session_cookie()["value"]
        status, headers, text = request(self.service.dashboard, "GET", "/csv/%s/%s?%s" % (view, table, query),
                                        headers={"Cookie": "vd_session=" + cookie})
        self.assertEqual(status, 200)
        self.assertTrue(headers["Content-Type"].startswith("text/csv"))
        return [row for row in csv.reader(io.StringIO(text))]

    def check_view(self, view):
        tables = self.open_view(view)
        bars = self.browser.eval(BARS_JS)
        self.assertTrue(bars, "%s: no chart" % view)
        self.assertTrue(all(n > 0 for n in bars), "%s: an empty chart %s" % (view, bars))
        for name, rows in tables.items():
            self.assertEqual(self.csv_of(view, name), rows, "%s/%s: the CSV differs from the table" % (view, name))
        self.browser.screenshot(os.path.join(RESULTS, self.prefix + view + ".png"))
        return tables

    def q(self, sql, *args):
        return self.db.execute(sql, args).fetchall()

    def period_ms(self):
        return (self.first * DAY_MS - SHANGHAI_MS, (self.today + 1) * DAY_MS - SHANGHAI_MS)

    # The figures, computed here independently of the service's SQL.
    def installs_by_day(self):
        lo, hi = self.period_ms()
        days = {}
        for ms, agent, machine in self.q("SELECT received_ms, agent_id, adapter_text FROM reports"
                                         " WHERE action='install' AND received_ms >= ? AND received_ms < ?", lo, hi):
            days.setdefault(local_day(ms), set()).add((agent, machine))
        return {day_text(d): len(s) for d, s in days.items()}

    def machines(self):
        """Each machine installed in the period: first install time, its channel, its reports."""
        lo, hi = self.period_ms()
        first = {}
        for ms, agent, machine in self.q("SELECT received_ms, agent_id, adapter_text FROM reports"
                                         " WHERE action='install' AND received_ms >= ? AND received_ms < ?"
                                         " ORDER BY received_ms", lo, hi):
            first.setdefault(machine, (ms, agent))
        closes, uninstalls = {}, {}
        for action, ms, machine, user in self.q("SELECT action, received_ms, adapter_text, user_name FROM reports"
                                                " WHERE action <> 'install'"):
            (closes if action == "close" else uninstalls).setdefault(machine, []).append((ms, user))
        return first, closes, uninstalls


class WithoutSession(DashboardCase):
    def test_every_dashboard_address_redirects_or_refuses(self):
        paths = ["/", "/overview", "/overview?period=7", "/activity", "/retention", "/uninstalls", "/channels",
                 "/nowhere", "/csv/channels/channels", "/csv/overview/installs?period=90"]
        for path in paths:
            status, headers, _ = request(self.service.dashboard, "GET", path)
            if path.startswith("/csv/"):
                self.assertEqual(status, 401, path)
            else:
                self.assertEqual((status, headers.get("Location")), (303, "/login"), path)
        status, _, _ = request(self.service.dashboard, "GET", "/overview",
                               headers={"Cookie": "vd_session=" + "0" * 64})
        self.assertEqual(status, 303, "a made-up session")
        # The report endpoint stays open.
        status, _, _ = request(self.service.port, "GET", "/healthz")
        self.assertEqual(status, 200)

    def test_log_in_needs_the_dashboards_origin(self):
        before = metric(self.service.port, 'vd_stats_dashboard_logins_total{result="bad_origin"}')
        body = urllib.parse.urlencode({"password": self.password})
        form = {"Content-Type": "application/x-www-form-urlencoded"}
        for origin in [None, "http://evil.example", "null"]:
            headers = dict(form, **({"Origin": origin} if origin else {}))
            status, headers, _ = request(self.service.dashboard, "POST", "/login", body, headers, source="127.0.0.4")
            self.assertEqual(status, 403, origin)
            self.assertNotIn("Set-Cookie", headers)
        self.assertEqual(metric(self.service.port, 'vd_stats_dashboard_logins_total{result="bad_origin"}'),
                         before + 3)

    def test_the_sixth_attempt_in_a_minute_is_refused_even_with_the_right_password(self):
        origin = "http://127.0.0.1:%d" % self.service.dashboard
        headers = {"Content-Type": "application/x-www-form-urlencoded", "Origin": origin,
                   "Host": "127.0.0.1:%d" % self.service.dashboard}
        wrong = metric(self.service.port, 'vd_stats_dashboard_logins_total{result="wrong_password"}')
        for attempt in range(5):
            status, answer, _ = request(self.service.dashboard, "POST", "/login",
                                        urllib.parse.urlencode({"password": "guess%d" % attempt}), headers,
                                        source="127.0.0.3")
            self.assertEqual(status, 401, attempt)
            self.assertNotIn("Set-Cookie", answer)
        status, answer, page = request(self.service.dashboard, "POST", "/login",
                                       urllib.parse.urlencode({"password": self.password}), headers,
                                       source="127.0.0.3")
        self.assertEqual(status, 429)
        self.assertNotIn("Set-Cookie", answer)
        self.assertIn("Too many attempts", page)
        self.assertEqual(metric(self.service.port, 'vd_stats_dashboard_logins_total{result="wrong_password"}'),
                         wrong + 5)
        # Another address is not held up.
        status, answer, _ = request(self.service.dashboard, "POST", "/login",
                                    urllib.parse.urlencode({"password": self.password}), headers,
                                    source="127.0.0.5")
        self.assertEqual(status, 303)
        self.assertIn("vd_session=", answer.get("Set-Cookie", ""))


class InTheBrowser(DashboardCase):
    def test_1_a_wrong_password_is_refused_and_counted_then_the_right_one_opens_a_session(self):
        wrong = metric(self.service.port, 'vd_stats_dashboard_logins_total{result="wrong_password"}')
        status = self.browser.log_in(self.service.base, "not-the-password")
        self.assertEqual(status, 401)
        self.assertEqual(self.browser.eval("document.getElementById('message').textContent"), "Wrong password.")
        self.assertEqual(metric(self.service.port, 'vd_stats_dashboard_logins_total{result="wrong_password"}'),
                         wrong + 1)
        self.assertFalse([c for c in self.browser.cookies() if c["name"] == "vd_session"])
        self.sign_in()
        self.assertEqual(self.browser.eval("location.pathname"), "/overview")
        cookie = self.session_cookie()
        self.assertTrue(re.fullmatch("[0-9a-f]{64}", cookie["value"]), cookie["value"])
        self.assertTrue(cookie["httpOnly"])
        self.assertEqual(cookie["sameSite"], "Strict")
        self.assertLess(cookie["expires"], time.time() + 12 * 3600 + 60)
        self.assertGreater(cookie["expires"], time.time() + 11 * 3600)

    def test_2_overview_installs_and_conversion(self):
        tables = self.check_view("overview")
        installs = {row[0]: int(row[-1]) for row in tables["installs"][1:]}
        expected = self.installs_by_day()
        self.assertEqual({d: n for d, n in installs.items() if n}, expected)
        first, closes, _ = self.machines()
        per_channel = {}
        for machine, (t, agent) in first.items():
            logged = any(ms >= t and user for ms, user in closes.get(machine, []))
            n, k = per_channel.get(agent, (0, 0))
            per_channel[agent] = (n + 1, k + logged)
        shown = {row[0]: (int(row[1]), int(row[2])) for row in tables["conversion"][1:] if row[0] != "All"}
        self.assertEqual(shown, {"UID %d" % a: v for a, v in per_channel.items()})

    def test_3_activity_counts_sessions_and_shows_names_as_text(self):
        # Escaping alone must hold: the page's script ban is lifted for this check.
        self.sign_in()
        self.browser.call("Page.setBypassCSP", enabled=True)
        try:
            self.open_view("activity")
            if not self.real_run:
                time.sleep(0.3)  # a broken image fails and its handler runs after the load
                self.assertEqual(self.browser.dialogs, [])
                self.assertEqual(self.browser.eval("document.querySelectorAll('main img').length"), 0)
            tables = self.check_view("activity")
        finally:
            self.browser.call("Page.setBypassCSP", enabled=False)
        lo, hi = self.period_ms()
        expected = {}
        for ms, machine in self.q("SELECT received_ms, adapter_text FROM reports WHERE action='close'"
                                  " AND received_ms >= ? AND received_ms < ?", lo, hi):
            n, machines = expected.get(day_text(local_day(ms)), (0, set()))
            machines.add(machine)
            expected[day_text(local_day(ms))] = (n + 1, machines)
        shown = {row[0]: (int(row[1]), int(row[2])) for row in tables["activity"][1:] if row[1] != "0"}
        self.assertEqual(shown, {d: (n, len(m)) for d, (n, m) in expected.items()})
        names = [row[1] for row in tables["logins"][1:]]
        if self.real_run:
            self.assertIn("e2e_player", names)
        else:
            self.assertIn(HOSTILE, names)

    def test_4_retention_cohorts(self):
        tables = self.check_view("retention")
        first, closes, _ = self.machines()
        seen = {m: {local_day(ms) for ms, _ in c} for m, c in closes.items()}
        cohorts = {}
        for machine, (t, _) in first.items():
            cohorts.setdefault(local_day(t), []).append(machine)
        for row in tables["retention"][1:]:
            day = next(d for d in cohorts if day_text(d) == row[0])
            members = cohorts[day]
            self.assertEqual(int(row[1]), len(members), row[0])
            for n, cell in zip([1, 7, 30], row[2:]):
                if day + n >= self.today:
                    self.assertEqual(cell, "not yet", row[0])
                    continue
                back = sum(1 for m in members if day + n in seen.get(m, ()))
                self.assertEqual(cell, "%.1f%%" % (100.0 * back / len(members)), "%s day %d" % (row[0], n))
        self.assertEqual(len(tables["retention"]) - 1, len(cohorts))

    def test_5_uninstalls_match_their_machines(self):
        tables = self.check_view("uninstalls")
        first, _, uninstalls = self.machines()
        matched = 0
        delays = []
        for machine, (t, _) in first.items():
            after = [ms for ms, _ in uninstalls.get(machine, []) if ms >= t]
            if machine and after:
                matched += 1
                delays.append(min(after) - t)
        total = [row for row in tables["uninstall_rate"] if row[0] == "All"][0]
        self.assertEqual((int(total[1]), int(total[2])), (len([m for m in first if m]), matched))
        self.assertEqual(sum(int(row[1]) for row in tables["uninstall_time"][1:]), len(delays))
        under_hour = sum(1 for d in delays if d < 3600 * 1000)
        self.assertEqual(int(tables["uninstall_time"][1][1]), under_hour)

    def test_6_channels_sort_and_filter_by_clicks(self):
        tables = self.check_view("channels")
        first, _, _ = self.machines()
        counts = {}
        for _, (_, agent) in first.items():
            counts[agent] = counts.get(agent, 0) + 1
        shown = [(row[0], int(row[1])) for row in tables["channels"][1:]]
        self.assertEqual(shown, sorted([("UID %d" % a, n) for a, n in counts.items()], key=lambda x: -x[1]))
        if len(counts) > 1:
            self.browser.click("th a[href*='sort=channel']")
            rows = {t["name"]: t["rows"] for t in self.browser.eval(TABLES_JS)}["channels"][1:]
            self.assertEqual([r[0] for r in rows], ["UID %d" % a for a in sorted(counts)])
        # The filter form: one channel, a real click on "Show".
        agent = min(counts)
        self.browser.type_into("input[name=channel]", str(agent))
        self.browser.click("form.filters button")
        self.assertIn("channel=%d" % agent, self.browser.eval("location.search"))
        rows = {t["name"]: t["rows"] for t in self.browser.eval(TABLES_JS)}["channels"][1:]
        self.assertEqual([(r[0], int(r[1])) for r in rows], [("UID %d" % agent, counts[agent])])

    def test_7_a_phone_sees_the_page_without_sideways_scrolling(self):
        self.sign_in()
        self.browser.phone(True)
        try:
            self.browser.goto(self.service.base + "/overview?period=30")
            self.assertLessEqual(self.browser.eval("document.documentElement.scrollWidth"), 391)
            self.browser.screenshot(os.path.join(RESULTS, self.prefix + "phone.png"), full=False)
        finally:
            self.browser.phone(False)

    def test_8_log_out_ends_the_session(self):
        self.sign_in()
        self.browser.goto(self.service.base + "/overview")
        cookie = self.session_cookie()["value"]
        self.browser.click("header form button")
        self.assertEqual(self.browser.eval("location.pathname"), "/login")
        status, _, _ = request(self.service.dashboard, "GET", "/overview", headers={"Cookie": "vd_session=" + cookie})
        self.assertEqual(status, 303)
        type(self).signed_in = False


def main():
    args = sys.argv[1:]
    if args[:1] == ["--real-run"]:
        DashboardCase.real_run = args[1]
        suite = unittest.TestLoader().loadTestsFromTestCase(InTheBrowser)
    else:
        suite = unittest.TestSuite([unittest.TestLoader().loadTestsFromTestCase(c)
                                    for c in (WithoutSession, InTheBrowser)])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
